// UTF-8 and UTF-16 conversions into fixed buffers: never throw, never allocate, never split a
// character; malformed input becomes U+FFFD.
#pragma once

#include "ParamTexts.h"

#include <cstdint>

namespace MyCompanyName
{

// Converts into `dest` of `capacity` units, terminator included; stops before a character that
// does not fit whole. Returns the units written, terminator excluded. A null text gives "".
int32_t utf8ToUtf16 (const char* utf8, TextUnit* dest, int32_t capacity);

// Converts at most `maxUnits` units (or up to the terminator) into `dest` of `capacity` bytes,
// terminator included; stops before a character that does not fit whole. Returns the bytes
// written, terminator excluded. A null text gives "".
int32_t utf16ToUtf8 (const TextUnit* text, int32_t maxUnits, char* dest, int32_t capacity);

} // namespace MyCompanyName
