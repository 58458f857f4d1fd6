// The sample rate the parts are designed for until their first setSampleRate, so that each is
// usable from construction.
#pragma once

constexpr double kDesignRate = 44100.0;
