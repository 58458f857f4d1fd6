// The sample rate the parts are designed for until their first setSampleRate, so that each is
// usable from construction.
#pragma once

namespace Dsp
{

constexpr double kDesignRate = 44100.0;

} // namespace Dsp
