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

void writeNumber (char* text, const char* format, float plain)
{
    std::snprintf (text, kValueTextSize, format, static_cast<double> (plain));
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

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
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
    writeNumber (text, "%0.1f", plainOf (slot, normalized));
}

void formatWhole (char* text, int32_t slot, float normalized)
{
    auto plain = plainOf (slot, static_cast<float> (clampNormalized (normalized)));
    writeNumber (text, "%0.f", plain);
}

void formatTwoDecimals (char* text, int32_t slot, float normalized)
{
    writeNumber (text, "%.2f", plainOf (slot, normalized));
}

void formatTime (char* text, int32_t slot, float normalized)
{
    auto plain = plainOf (slot, normalized);
    if (plain >= kWholeMsFrom)
        writeNumber (text, "%.0f", plain);
    else if (plain >= kOneDecimalMsFrom)
        writeNumber (text, "%.1f", plain);
    else
        writeNumber (text, "%.2f", plain);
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
        writeNumber (text, "%0.f", plainOf (slot, normalized));
}

void formatHiCut (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 1.f))
        writeText (text, "off");
    else
        writeNumber (text, "%0.f", plainOf (slot, normalized));
}

void formatPercentOrOff (char* text, int32_t slot, float normalized)
{
    if (isOffAt (normalized, 0.f))
        writeText (text, "off");
    else
        writeNumber (text, "%0.f", plainOf (slot, normalized) * 100.f);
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

bool readFirstNumber (const TextUnit* text, float& number)
{
    if (!text)
        return false;

    // An ASCII copy: a unit outside ASCII (a surrogate half included) can be part of no number,
    // so it becomes a blank and needs no decoding.
    char ascii[kHostTextUnits + 1];
    int32_t length = 0;
    bool commaSeen = false;
    for (; length < kHostTextUnits && text[length] != 0; ++length)
    {
        auto unit = static_cast<uint32_t> (text[length]);
        char c = unit < 0x80 ? static_cast<char> (unit) : ' ';
        if (c == ',' && !commaSeen)
        {
            c = '.';
            commaSeen = true;
        }
        ascii[length] = c;
    }
    ascii[length] = 0;
    const char* end = ascii + length;

    for (const char* p = ascii; p < end; ++p)
    {
        const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
        bool startsNumber =
            digits < end && (isDigit (*digits) || (*digits == '.' && isDigit (digits[1])));
        if (!startsNumber)
            continue;
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
            (isHexDigit (digits[2]) || digits[2] == '.'))
            return false;

        double value = 0.;
        // from_chars takes a minus sign but not a plus; it never consults the locale.
        auto result = std::from_chars (*p == '-' ? p : digits, end, value);
        if (result.ec != std::errc())
            return false;
        if (!(std::fabs (value) <= std::numeric_limits<float>::max()))
            return false;
        number = static_cast<float> (value);
        return true;
    }
    return false;
}

void formatValueText (ToTextFunc toText, int32_t slot, double normalized, TextUnit* string)
{
    char text[kValueTextSize] = {};
    if (toText)
        toText (text, slot, toFloat32 (normalized));
    text[kValueTextSize - 1] = 0;
    widenText (text, string, kHostTextUnits);
}

bool parseValueText (const TextUnit* text, FromTextFunc fromText, int32_t slot, double& normalized)
{
    float number = 0.f;
    if (!fromText || !readFirstNumber (text, number))
        return false;
    auto value = fromText (number, slot);
    // The log laws give -inf at their pole and NaN below it; out-of-range finite values are
    // handed back as they are, for the parameter to clamp.
    if (std::isnan (value) || value == -std::numeric_limits<float>::infinity())
        value = 0.f;
    else if (value == std::numeric_limits<float>::infinity())
        value = 1.f;
    normalized = static_cast<double> (value);
    return true;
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
