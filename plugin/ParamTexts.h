// Value texts of the continuous parameters, the number reader for typed texts, the note-value
// name lists, and the controller's process-wide range table they convert through.
#pragma once

#include "ParamTable.h"

#include <cstdint>
#include <type_traits>

namespace MyCompanyName
{

// UTF-16 code unit as the host's strings hold it: wchar_t where the compiler's is 16 bits wide
// (Windows), else char16_t; genParameter.cpp checks that this is the SDK's own unit.
using TextUnit = std::conditional_t<sizeof (wchar_t) == 2, wchar_t, char16_t>;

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
// hexadecimal number, or a number that does not fit a float. Never consults the locale.
bool readFirstNumber (const TextUnit* text, float& number);

// What a parameter's toString does: a value text through `toText`, widened into a host string
// of kHostTextUnits units.
void formatValueText (ToTextFunc toText, int32_t slot, double normalized, TextUnit* string);

// What a parameter's fromString does: a typed text read as the texts of `toText` mean it.
// Blanks around the text are ignored.
// - "off" where `toText` shows "off": that end of the range.
// - A note value where `toText` shows note names: a name of its list ("1/16"), or a fraction
//   with "dotted" or "triplet" that equals one ("1/8 dotted" is "3/16"); a fraction that names
//   no entry is refused. A bare number is still an index into the list.
// - Otherwise the first number through `fromText`, scaled by a unit typed after it where the
//   parameter's own unit has a larger or smaller one: "5 kHz" is 5000 Hz, "1 s" 1000 ms for the
//   times, "500 ms" 0.5 s for the scroll time; "dB", "Hz", "ms" and "%" change nothing, and
//   other words are ignored. A number beyond either end of the range gives that end, and a
//   number at or below a logarithmic law's pole the bottom, so the value is always within 0..1.
//   A number never lands on an "off" end: it stops just inside it, where the text still shows a
//   number. On an integer slot the value reaches the typed whole number.
// False, and the output unchanged, when nothing in the text can be read.
bool parseValueText (const TextUnit* text, ToTextFunc toText, FromTextFunc fromText, int32_t slot,
                     double& normalized);

// The entry of a list named by a typed text: an entry exactly, blanks around it ignored, or a
// note fraction as parseValueText reads it that equals an entry's. -1 when none.
int32_t readListEntry (const TextUnit* text, const char* const* names, int32_t count);

// Texts of a plain parameter with `steps` steps, as the SDK's own parameters show them but
// without the locale: "On" or "Off" with one step, else the value with four decimals.
void formatPlainValue (int32_t steps, double normalized, TextUnit* string);
// Reads "On" or "Off" with one step, else the first number as the value, within 0..1.
bool parsePlainValue (const TextUnit* text, int32_t steps, double& normalized);

// `value` in fixed notation with `decimals` decimals into `text` of `capacity` bytes, always
// terminated, as printf's "%.*f" prints it in the C locale (cut like snprintf).
void writeFixed (char* text, int32_t capacity, double value, int decimals);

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
