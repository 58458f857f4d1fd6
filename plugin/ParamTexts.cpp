// Value texts, typed-number reading and note-value names of the controller's parameters.
#include "ParamTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace MyCompanyName
{

namespace
{

const ParamTable processTable;

// Thresholds of the time texts as float32 (99.9499969... and 9.99499988...).
constexpr float kWholeMsFrom = 99.95f;
constexpr float kOneDecimalMsFrom = 9.995f;

void writeText (char* text, const char* value)
{
    std::snprintf (text, kValueTextSize, "%s", value);
}

// The float widened to double in fixed notation with that many decimals, as "%.*f" would print
// it in the C locale, whatever locale the host has set; cut to the text buffer like snprintf.
// A value that rounds to zero reads without a sign: "-0.0" would read back as another value.
void writeNumber (char* text, int decimals, float plain)
{
    writeFixed (text, kValueTextSize, static_cast<double> (plain), decimals);
    if (text[0] == '-' && std::strspn (text + 1, "0.") == std::strlen (text + 1))
        std::memmove (text, text + 1, std::strlen (text));
}

float plainOf (int32_t slot, float normalized)
{
    return processTable.toPlain (slot, normalized);
}

// Integer slots truncate to an int32 inside the table, which a NaN or a huge value must never
// reach; clamped first, the result for values in 0..1 is unchanged.
int32_t indexOf (int32_t slot, float normalized, int32_t count)
{
    auto plain = plainOf (slot, static_cast<float> (clampNormalized (normalized)));
    if (!(plain >= 0.f))
        return 0;
    return std::min (static_cast<int32_t> (plain), count - 1);
}

bool isOffAt (float normalized, float end)
{
    return normalized == end || std::isnan (normalized);
}

} // namespace

const char* const noteValueNames[kNoteValueCount] = {
    "1/128", "1/96", "1/64", "1/48", "3/128", "1/32", "1/24", "3/64", "1/16", "1/12", "3/32",
    "1/8",   "1/6",  "3/16", "1/4",  "1/3",   "3/8",  "1/2",  "2/3",  "3/4",  "1/1",
};

const char* const noteValueNamesWithOff[kNoteValueWithOffCount] = {
    "off", "1/64", "1/48", "3/128", "1/32", "1/24", "3/64", "1/16", "1/12", "3/32",
    "1/8", "1/6",  "3/16", "1/4",   "1/3",  "3/8",  "1/2",  "2/3",  "3/4",  "1/1",
};

const char* const scrollNoteValueNames[kScrollNoteValueCount] = {
    "1/16", "1/12", "3/32", "1/8", "1/6", "3/16", "1/4", "1/3", "3/8", "1/2",
    "2/3",  "3/4",  "1/1",  "4/3", "3/2", "2/1",  "8/3", "3/1", "4/1",
};

const ParamTable& controllerParamTable()
{
    return processTable;
}

float toFloat32 (double value)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax)
        return std::numeric_limits<float>::infinity();
    if (value < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float> (value); // NaN stays NaN
}

double clampNormalized (double value)
{
    if (!(value > 0.))
        return 0.;
    return value < 1. ? value : 1.;
}

void formatOneDecimal (char* text, int32_t slot, float normalized)
{
    writeNumber (text, 1, plainOf (slot, normalized));
}

void formatWhole (char* text, int32_t slot, float normalized)
{
    auto plain = plainOf (slot, static_cast<float> (clampNormalized (normalized)));
    writeNumber (text, 0, plain);
}

void formatTwoDecimals (char* text, int32_t slot, float normalized)
{
    writeNumber (text, 2, plainOf (slot, normalized));
}

void formatTime (char* text, int32_t slot, float normalized)
{
    auto plain = plainOf (slot, normalized);
    if (plain >= kWholeMsFrom)
        writeNumber (text, 0, plain);
    else if (plain >= kOneDecimalMsFrom)
        writeNumber (text, 1, plain);
    else
        writeNumber (text, 2, plain);
}

void formatTimeOrOff (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 0.f))
        writeText (text, "off");
    else
        formatTime (text, slot, normalized);
}

void formatLoCut (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 0.f))
        writeText (text, "off");
    else
        writeNumber (text, 0, plainOf (slot, normalized));
}

void formatHiCut (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 1.f))
        writeText (text, "off");
    else
        writeNumber (text, 0, plainOf (slot, normalized));
}

void formatPercentOrOff (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 0.f))
        writeText (text, "off");
    else
        writeNumber (text, 0, plainOf (slot, normalized) * 100.f);
}

void formatNoteValue (char* text, int32_t slot, float normalized)
{
    writeText (text, noteValueNames[indexOf (slot, normalized, kNoteValueCount)]);
}

void formatNoteValueOrOff (char* text, int32_t slot, float normalized)
{
    writeText (text, noteValueNamesWithOff[indexOf (slot, normalized, kNoteValueWithOffCount)]);
}

void formatScrollNoteValue (char* text, int32_t slot, float normalized)
{
    writeText (text, scrollNoteValueNames[indexOf (slot, normalized, kScrollNoteValueCount)]);
}

float parsePlain (float number, int32_t slot)
{
    return processTable.toNormalized (slot, number);
}

float parsePercent (float number, int32_t slot)
{
    return processTable.toNormalized (slot, number * 0.01f);
}

void formatValueText (ToTextFunc toText, int32_t slot, double normalized, TextUnit* string)
{
    char text[kValueTextSize] = {};
    if (toText)
        toText (text, slot, toFloat32 (normalized));
    text[kValueTextSize - 1] = 0;
    widenText (text, string, kHostTextUnits);
}

void writeFixed (char* text, int32_t capacity, double value, int decimals)
{
    if (!text || capacity <= 0)
        return;
    // Room for any double in fixed notation: 309 digits, a sign, a point and the decimals.
    char digits[330 + 16];
    auto result = std::to_chars (digits, digits + sizeof (digits), value, std::chars_format::fixed,
                                 std::clamp (decimals, 0, 16));
    auto length = result.ec == std::errc() ? static_cast<int32_t> (result.ptr - digits) : 0;
    length = std::min (length, capacity - 1);
    std::memcpy (text, digits, static_cast<size_t> (length));
    text[length] = 0;
}

void widenText (const char* text, TextUnit* dest, int32_t capacity)
{
    if (!dest || capacity <= 0)
        return;
    int32_t i = 0;
    if (text)
    {
        for (; i < capacity - 1 && text[i] != 0; ++i)
            dest[i] = static_cast<TextUnit> (static_cast<unsigned char> (text[i]));
    }
    dest[i] = 0;
}

} // namespace MyCompanyName
