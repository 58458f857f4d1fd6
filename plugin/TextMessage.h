// The "TextMessage" that the two components exchange: its text read without trusting the
// message or its attribute list.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>

namespace MyCompanyName
{

// Units of a message text, terminator excluded: what a sender cuts its text to.
constexpr int32_t kTextMessageUnits = 255;

// True for a "TextMessage", whatever else it holds.
bool isTextMessage (Steinberg::Vst::IMessage* message);

// The "Text" attribute as UTF-8 into `utf8` of `capacity` bytes, always terminated: false, and
// "" written, without an attribute list or without the attribute. At most kTextMessageUnits
// units are read, and the text is terminated there even when the list fills the whole buffer.
bool readTextMessage (Steinberg::Vst::IMessage* message, char* utf8, int32_t capacity);

} // namespace MyCompanyName
