// Typed texts read back into values: numbers with their units, "off", note values, list
// entries and the plain parameters' texts, all without the locale.
#include "ParamTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace MyCompanyName
{

namespace
{

// The unit a formatter's numbers are in, for the units a typed text may add.
enum class Unit
{
    kNone,
    kDecibel,
    kMilliseconds,
    kSeconds,
    kHertz,
    kPercent,
};

// Where a formatter shows "off" instead of a number.
enum class OffEnd
{
    kNone,
    kAtZero,
    kAtOne,
};

struct Reading
{
    ToTextFunc toText;
    Unit unit;
    OffEnd off;
    const char* const* names; // note-value list whose names the formatter shows
    int32_t count;
};

// clang-format off
constexpr Reading kReadings[] = {
    {formatOneDecimal,      Unit::kDecibel,      OffEnd::kNone,   nullptr,               0},
    {formatWhole,           Unit::kNone,         OffEnd::kNone,   nullptr,               0},
    {formatTwoDecimals,     Unit::kSeconds,      OffEnd::kNone,   nullptr,               0},
    {formatTime,            Unit::kMilliseconds, OffEnd::kNone,   nullptr,               0},
    {formatTimeOrOff,       Unit::kMilliseconds, OffEnd::kAtZero, nullptr,               0},
    {formatLoCut,           Unit::kHertz,        OffEnd::kAtZero, nullptr,               0},
    {formatHiCut,           Unit::kHertz,        OffEnd::kAtOne,  nullptr,               0},
    {formatPercentOrOff,    Unit::kPercent,      OffEnd::kAtZero, nullptr,               0},
    {formatNoteValue,       Unit::kNone,         OffEnd::kNone,   noteValueNames,        kNoteValueCount},
    {formatNoteValueOrOff,  Unit::kNone,         OffEnd::kNone,   noteValueNamesWithOff, kNoteValueWithOffCount},
    {formatScrollNoteValue, Unit::kNone,         OffEnd::kNone,   scrollNoteValueNames,  kScrollNoteValueCount},
};
// clang-format on

Reading readingOf (ToTextFunc toText)
{
    for (const Reading& r : kReadings)
        if (r.toText == toText)
            return r;
    return {toText, Unit::kNone, OffEnd::kNone, nullptr, 0};
}

struct UnitWord
{
    Unit unit;
    const char* word;
    float factor;
};

// The words a typed number may carry, by the unit of the parameter it is typed into.
// clang-format off
constexpr UnitWord kUnitWords[] = {
    {Unit::kMilliseconds, "s",   1000.f},
    {Unit::kMilliseconds, "sec", 1000.f},
    {Unit::kSeconds,      "ms",  0.001f},
    {Unit::kHertz,        "k",   1000.f},
    {Unit::kHertz,        "khz", 1000.f},
};
// clang-format on

// How far inside an "off" end a typed number stops: the text there is still a number.
constexpr float kInsideOff = 1e-6f;

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit (char c)
{
    return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower (char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool sameIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

// The minus signs a keyboard or a copied text may bring instead of '-': read as blanks they
// would turn a typed minus 20 into +20.
constexpr bool isMinusSign (uint32_t unit)
{
    return unit == 0x2212 || unit == 0x2012 || unit == 0x2013 || unit == 0xFE63 || unit == 0xFF0D;
}

// An ASCII copy of at most kHostTextUnits units of a host text: a unit outside ASCII (a
// surrogate half included) can be part of no number or name, so it becomes a blank and needs
// no decoding, except a minus sign, which becomes '-'. With commaAsPoint the first comma
// becomes a decimal point.
struct Ascii
{
    Ascii (const TextUnit* text, bool commaAsPoint)
    {
        bool commaSeen = false;
        for (; text && length < kHostTextUnits && text[length] != 0; ++length)
        {
            auto unit = static_cast<uint32_t> (text[length]);
            char c = unit < 0x80 ? static_cast<char> (unit) : isMinusSign (unit) ? '-' : ' ';
            if (commaAsPoint && c == ',' && !commaSeen)
            {
                c = '.';
                commaSeen = true;
            }
            chars[length] = c;
        }
        chars[length] = 0;
    }
    // The text without the blanks around it.
    std::string_view trimmed() const
    {
        int32_t from = 0, to = length;
        while (from < to && isBlank (chars[from]))
            ++from;
        while (to > from && isBlank (chars[to - 1]))
            --to;
        return {chars + from, static_cast<size_t> (to - from)};
    }

    char chars[kHostTextUnits + 1];
    int32_t length = 0;
};

// The first decimal number in [begin, end): its value and the end of its characters; null when
// there is none, or when it is hexadecimal or does not fit a float.
const char* findNumber (const char* begin, const char* end, double& value)
{
    for (const char* p = begin; p < end; ++p)
    {
        const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
        bool startsNumber =
            digits < end && (isDigit (*digits) || (*digits == '.' && isDigit (digits[1])));
        if (!startsNumber)
            continue;
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
            (isHexDigit (digits[2]) || digits[2] == '.'))
            return nullptr;
        double read = 0.;
        // from_chars takes a minus sign but not a plus; it never consults the locale.
        auto result = std::from_chars (*p == '-' ? p : digits, end, read);
        if (result.ec != std::errc() || !(std::fabs (read) <= std::numeric_limits<float>::max()))
            return nullptr;
        value = read;
        return result.ptr;
    }
    return nullptr;
}

// A whole number at the front of text, advancing it; false when there is none or it is huge.
bool readWhole (std::string_view& text, int64_t& value)
{
    size_t n = 0;
    value = 0;
    while (n < text.size() && isDigit (text[n]) && n < 9)
        value = value * 10 + (text[n++] - '0');
    if (n == 0 || (n < text.size() && isDigit (text[n])))
        return false;
    text.remove_prefix (n);
    return true;
}

// A note length as a fraction of a whole note: "a/b", optionally followed by "dotted" (times
// 3/2) or "triplet" (times 2/3), and nothing else.
bool readNoteFraction (std::string_view text, int64_t& numerator, int64_t& denominator)
{
    if (!readWhole (text, numerator) || text.empty() || text.front() != '/')
        return false;
    text.remove_prefix (1);
    if (!readWhole (text, denominator) || denominator == 0)
        return false;
    while (!text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    if (sameIgnoringCase (text, "dotted"))
    {
        numerator *= 3;
        denominator *= 2;
    }
    else if (sameIgnoringCase (text, "triplet"))
    {
        numerator *= 2;
        denominator *= 3;
    }
    else if (!text.empty())
        return false;
    return true;
}

bool looksLikeFraction (std::string_view text)
{
    return text.find ('/') != std::string_view::npos;
}

int32_t entryNamed (std::string_view typed, const char* const* names, int32_t count)
{
    // Entries compare whole and exactly, as the list itself compares them.
    for (int32_t i = 0; i < count; ++i)
        if (names[i] && typed == names[i])
            return i;
    int64_t a = 0, b = 0;
    if (!readNoteFraction (typed, a, b))
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        int64_t c = 0, d = 0;
        if (names[i] && readNoteFraction (names[i], c, d) && a * d == c * b)
            return i;
    }
    return -1;
}

// On an integer slot the smallest step up from `value` whose plain value reaches `whole`:
// single-precision products such as 0.15 * 20 may truncate one below.
float reachWhole (int32_t slot, float value, float whole)
{
    const ParamTable& table = controllerParamTable();
    const CurveKind kind = table.getKind (slot);
    if (kind != CurveKind::kInteger && kind != CurveKind::kIntegerUnclamped)
        return value;
    if (!(whole >= table.getMinimum (slot) && whole <= table.getMaximum (slot)))
        return value;
    for (int i = 0; i < 8 && table.toPlain (slot, value) < whole; ++i)
        value = std::nextafter (value, 2.f);
    return value;
}

} // namespace

bool readFirstNumber (const TextUnit* text, float& number)
{
    if (!text)
        return false;
    Ascii ascii (text, true);
    double value = 0.;
    if (!findNumber (ascii.chars, ascii.chars + ascii.length, value))
        return false;
    number = static_cast<float> (value);
    return true;
}

int32_t readListEntry (const TextUnit* text, const char* const* names, int32_t count)
{
    if (!text || !names)
        return -1;
    const Ascii ascii (text, false);
    return entryNamed (ascii.trimmed(), names, count);
}

bool parseValueText (const TextUnit* text, ToTextFunc toText, FromTextFunc fromText, int32_t slot,
                     double& normalized)
{
    if (!text || !fromText)
        return false;
    const Reading reading = readingOf (toText);

    const Ascii words (text, false);
    std::string_view typed = words.trimmed();
    if (reading.off != OffEnd::kNone && typed == "off")
    {
        normalized = reading.off == OffEnd::kAtZero ? 0. : 1.;
        return true;
    }
    if (reading.names)
    {
        int32_t entry = entryNamed (typed, reading.names, reading.count);
        if (entry >= 0)
        {
            auto index = static_cast<float> (entry);
            normalized = static_cast<double> (reachWhole (slot, fromText (index, slot), index));
            return true;
        }
        if (looksLikeFraction (typed))
            return false; // a note value that is not in the list
    }

    Ascii ascii (text, true);
    const char* end = ascii.chars + ascii.length;
    double number = 0.;
    const char* after = findNumber (ascii.chars, end, number);
    if (!after)
        return false;
    // The word right after the number, in lower case.
    while (after < end && isBlank (*after))
        ++after;
    char word[8] = {};
    for (size_t n = 0; after < end && (isLetter (*after) || *after == '%'); ++after, ++n)
        if (n < sizeof (word) - 1)
            word[n] = lower (*after);
    float factor = 1.f;
    for (const UnitWord& w : kUnitWords)
        if (w.unit == reading.unit && std::strcmp (word, w.word) == 0)
            factor = w.factor;

    auto plain = static_cast<float> (number) * factor;
    if (!std::isfinite (plain))
        return false;
    auto value = reachWhole (slot, fromText (plain, slot), std::trunc (plain));
    // The log laws give -inf at their pole and NaN below it. A number beyond either end of the
    // range gives that end: a host may store the answer as it is.
    if (std::isnan (value))
        value = 0.f;
    value = std::clamp (value, 0.f, 1.f);
    if (reading.off == OffEnd::kAtZero && !(value > 0.f))
        value = kInsideOff;
    else if (reading.off == OffEnd::kAtOne && !(value < 1.f))
        value = 1.f - kInsideOff;
    normalized = static_cast<double> (value);
    return true;
}

void formatPlainValue (int32_t steps, double normalized, TextUnit* string)
{
    char text[kValueTextSize];
    if (steps == 1)
        std::strcpy (text, normalized > 0.5 ? "On" : "Off");
    else
        writeFixed (text, kValueTextSize, normalized, 4);
    widenText (text, string, kHostTextUnits);
}

bool parsePlainValue (const TextUnit* text, int32_t steps, double& normalized)
{
    if (!text)
        return false;
    if (steps == 1)
    {
        const Ascii words (text, false);
        std::string_view typed = words.trimmed();
        if (typed == "On" || typed == "Off")
        {
            normalized = typed == "On" ? 1. : 0.;
            return true;
        }
    }
    float number = 0.f;
    if (!readFirstNumber (text, number))
        return false;
    normalized = clampNormalized (static_cast<double> (number));
    return true;
}

} // namespace MyCompanyName
