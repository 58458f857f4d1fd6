// Value texts of the continuous parameters, the number reader for typed texts, the note-value
// name lists, and the controller's process-wide range table they convert through.
#pragma once

#include "ParamTable.h"

#include <cstdint>

namespace MyCompanyName
{

// UTF-16 code unit as the host's strings hold it (char16_t, or wchar_t on Windows compilers).
#if defined(_MSC_VER) || defined(__MINGW32__)
using TextUnit = wchar_t;
#else
using TextUnit = char16_t;
#endif

constexpr int32_t kValueTextSize = 32;  // bytes of a formatted value text, terminator included
constexpr int32_t kHostTextUnits = 128; // units of a host string, terminator included

// Writes a terminated text of at most kValueTextSize bytes for a normalized value of a slot.
using ToTextFunc = void (*) (char* text, int32_t slot, float normalized);
// Turns a number read from a typed text into a normalized value of a slot.
using FromTextFunc = float (*) (float number, int32_t slot);

// Built during the module's static initialization, read-only afterwards.
const ParamTable& controllerParamTable();

void formatOneDecimal (char* text, int32_t slot, float normalized);
void formatWhole (char* text, int32_t slot, float normalized);
void formatTwoDecimals (char* text, int32_t slot, float normalized);
void formatTime (char* text, int32_t slot, float normalized);
void formatTimeOrOff (char* text, int32_t slot, float normalized);
void formatLoCut (char* text, int32_t slot, float normalized);
void formatHiCut (char* text, int32_t slot, float normalized);
void formatPercentOrOff (char* text, int32_t slot, float normalized);
void formatNoteValue (char* text, int32_t slot, float normalized);
void formatNoteValueOrOff (char* text, int32_t slot, float normalized);
void formatScrollNoteValue (char* text, int32_t slot, float normalized);

float parsePlain (float number, int32_t slot);
float parsePercent (float number, int32_t slot);

// Reads the first decimal number of a host text (at most kHostTextUnits units; the first comma
// counts as a decimal point). False for a null text, a text without a decimal number, a
// hexadecimal number, or a number that does not fit a float.
bool readFirstNumber (const TextUnit* text, float& number);

// What a parameter's toString and fromString do: a value text through `toText`, widened into
// a host string of kHostTextUnits units; a typed text through readFirstNumber and `fromText`,
// where a number at or below a logarithmic law's pole gives 0 (the bottom of the range).
void formatValueText (ToTextFunc toText, int32_t slot, double normalized, TextUnit* string);
bool parseValueText (const TextUnit* text, FromTextFunc fromText, int32_t slot, double& normalized);

// Widens 8-bit text unit by unit into a host string of `capacity` units, always terminated.
void widenText (const char* text, TextUnit* dest, int32_t capacity);

// A normalized value as a float, with values beyond float's range going to the infinities.
float toFloat32 (double value);
// Clamps to 0..1; NaN gives 0.
double clampNormalized (double value);

constexpr int32_t kNoteValueCount = 21;
constexpr int32_t kNoteValueWithOffCount = 20;
constexpr int32_t kScrollNoteValueCount = 19;

// Entry i names entry i of the gate engine's matching beat table.
extern const char* const noteValueNames[kNoteValueCount];
extern const char* const noteValueNamesWithOff[kNoteValueWithOffCount];
extern const char* const scrollNoteValueNames[kScrollNoteValueCount];

} // namespace MyCompanyName
