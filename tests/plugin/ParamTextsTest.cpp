// Value texts, the typed-number reader and the note-value lists of the controller.
#include "ParamTexts.h"
#include "ParamGolden.h"
#include "ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace MyCompanyName;
using namespace ParamIds;

namespace
{

// The controller's table, shared by startValue and firstNormalizedReaching.
const ParamTable& table = controllerParamTable();

// Formats into a buffer with 8 guard bytes of '#' beyond kValueTextSize. Afterward it checks that
// the guards are untouched and that a terminator falls inside kValueTextSize. strnlen bounds the
// search, so an unterminated text still yields a bounded string.
std::string textOf (ToTextFunc toText, int32_t slot, float normalized)
{
    char text[kValueTextSize + 8];
    std::memset (text, '#', sizeof (text));
    toText (text, slot, normalized);
    for (size_t i = kValueTextSize; i < sizeof (text); ++i)
        EXPECT_EQ (text[i], '#') << "written past the text buffer";
    auto length = strnlen (text, kValueTextSize);
    EXPECT_LT (length, static_cast<size_t> (kValueTextSize)) << "unterminated";
    return std::string (text, length);
}

// Widens each byte to one UTF-16 unit; the texts passed in are ASCII.
std::u16string u16 (const char* ascii)
{
    std::u16string s;
    for (; *ascii; ++ascii)
        s += static_cast<char16_t> (*ascii);
    return s;
}

// Copies unit by unit into the TextUnit strings that the readers take.
std::basic_string<TextUnit> units (const std::u16string& s)
{
    return std::basic_string<TextUnit> (s.begin(), s.end());
}

// Converts the default plain value to normalized, clamps it into range, and narrows it to the
// float that the formatters take.
float startValue (int32_t slot)
{
    return static_cast<float> (clampNormalized (table.toNormalizedAt (slot, table.getDefaults())));
}

// The smallest normalized value whose plain value is at least `plain` (bisection over floats).
float firstNormalizedReaching (int32_t slot, float plain)
{
    // Bisection invariant: toPlain(lo) < plain <= toPlain(hi). This needs toPlain to be
    // non-decreasing; if even 1 falls short, the result is 1. The loop ends when lo and hi are
    // adjacent floats, so hi is the smallest qualifying value.
    float lo = 0.f, hi = 1.f;
    while (std::nextafter (lo, hi) < hi)
    {
        float mid = lo + (hi - lo) * 0.5f;
        // Once lo and hi are only a few floats apart, the rounded midpoint can equal one of them.
        // Stepping to lo's next float keeps the loop moving.
        if (mid <= lo || mid >= hi)
            mid = std::nextafter (lo, hi);
        (table.toPlain (slot, mid) >= plain ? hi : lo) = mid;
    }
    return hi;
}

// Every continuous parameter with its formatter and its reader; its title and its start text
// are the golden row's.
struct Continuous
{
    int32_t slot;
    ToTextFunc toText;
    FromTextFunc fromText;
};

// Each continuous parameter paired with its formatter and reader; only BeatSkip reads through
// parsePercent. The start-text, range-end and read-back tests all walk this list.
const Continuous kContinuous[] = {
    {kTagOutputGain, formatOneDecimal, parsePlain},
    {kTagTriggerLevel, formatOneDecimal, parsePlain},
    {kTagAttackThresh, formatOneDecimal, parsePlain},
    {kTagReleaseThresh, formatOneDecimal, parsePlain},
    {kTagRange, formatOneDecimal, parsePlain},
    {kTagSkipPattern, formatWhole, parsePlain},
    {kTagScrollTime, formatTwoDecimals, parsePlain},
    {kTagAttackTime, formatTime, parsePlain},
    {kTagReleaseTime, formatTime, parsePlain},
    {kTagHoldOpenTime, formatTime, parsePlain},
    {kTagHoldClosedTime, formatTimeOrOff, parsePlain},
    {kTagDelayAttTime, formatTimeOrOff, parsePlain},
    {kTagForceRelTime, formatTimeOrOff, parsePlain},
    {kTagLookaheadTime, formatTimeOrOff, parsePlain},
    {kTagLoCutFreq, formatLoCut, parsePlain},
    {kTagHiCutFreq, formatHiCut, parsePlain},
    {kTagBeatSkip, formatPercentOrOff, parsePercent},
    {kTagAttackNotes, formatNoteValue, parsePlain},
    {kTagReleaseNotes, formatNoteValue, parsePlain},
    {kTagHoldOpenNotes, formatNoteValue, parsePlain},
    {kTagHoldClosedNotes, formatNoteValueOrOff, parsePlain},
    {kTagDelayAttNotes, formatNoteValueOrOff, parsePlain},
    {kTagForceRelNotes, formatNoteValueOrOff, parsePlain},
    {kTagLookaheadNotes, formatNoteValueOrOff, parsePlain},
    {kTagScrollNotes, formatScrollNoteValue, parsePlain},
};

// Falls back to "tag N" so failure messages still name a slot that has no golden row.
std::string nameOf (int32_t slot)
{
    const ParamGolden::Row* row = ParamGolden::rowOf (slot);
    return row ? ParamGolden::nameOf (*row) : "tag " + std::to_string (slot);
}

} // namespace

// For each continuous parameter, the text of its start value must equal the golden row's text.
// ASSERT_NE stops before a missing row would be dereferenced.
TEST (ParamTexts, startValuesOfEveryContinuousParameter)
{
    for (const auto& c : kContinuous)
    {
        const ParamGolden::Row* row = ParamGolden::rowOf (c.slot);
        ASSERT_NE (row, nullptr) << "tag " << c.slot << " has no golden row";
        EXPECT_EQ (textOf (c.toText, c.slot, startValue (c.slot)), row->text) << nameOf (c.slot);
    }
}

TEST (ParamTexts, valuesAcrossTheRanges)
{
    struct Case
    {
        ToTextFunc toText;
        int32_t slot;
        float normalized;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The smallest positive float and the largest float below 1. They probe where an "off" end
    // turns into a number: DelayAtt shows "off" at 0 but "0.01" one float above it, and HiCut
    // shows "off" at 1 but "20000" one float below it.
    const float justAboveZero = std::nextafter (0.f, 1.f);
    const float justBelowOne = std::nextafter (1.f, 0.f);
    const Case cases[] = {
        {formatOneDecimal, kTagAttackThresh, 1.f, "0.0"},
        {formatOneDecimal, kTagRange, 0.f, "-120.0"},
        {formatWhole, kTagSkipPattern, 1.f, "999"},
        {formatTwoDecimals, kTagScrollTime, 0.f, "0.25"},
        {formatTime, kTagAttackTime, 0.f, "0.01"},
        {formatTime, kTagAttackTime, 1.f, "3000"},
        {formatTimeOrOff, kTagDelayAttTime, 0.f, "off"},
        {formatTimeOrOff, kTagDelayAttTime, justAboveZero, "0.01"},
        {formatLoCut, kTagLoCutFreq, justAboveZero, "10"},
        {formatLoCut, kTagLoCutFreq, 1.f, "20000"},
        {formatHiCut, kTagHiCutFreq, 1.f, "off"},
        {formatHiCut, kTagHiCutFreq, justBelowOne, "20000"},
        {formatHiCut, kTagHiCutFreq, 0.f, "10"},
        {formatPercentOrOff, kTagBeatSkip, 0.5f, "50"},
        {formatPercentOrOff, kTagBeatSkip, 1.f, "100"},
        {formatNoteValue, kTagAttackNotes, 0.f, "1/128"},
        {formatNoteValue, kTagAttackNotes, 1.f, "1/1"},
        {formatNoteValueOrOff, kTagHoldClosedNotes, 0.f, "off"},
        {formatNoteValueOrOff, kTagHoldClosedNotes, 1.f, "1/1"},
        {formatScrollNoteValue, kTagScrollNotes, 0.f, "1/16"},
        {formatScrollNoteValue, kTagScrollNotes, 1.f, "4/1"},
        // A value that is not a number reads "off" wherever there is an "off" end.
        {formatTimeOrOff, kTagLookaheadTime, nan, "off"},
        {formatLoCut, kTagLoCutFreq, nan, "off"},
        {formatHiCut, kTagHiCutFreq, nan, "off"},
        {formatPercentOrOff, kTagBeatSkip, nan, "off"},
        // The note lists never index outside themselves.
        {formatNoteValue, kTagReleaseNotes, nan, "1/128"},
        {formatNoteValueOrOff, kTagForceRelNotes, 7.f, "1/1"},
        {formatScrollNoteValue, kTagScrollNotes, -3.f, "1/16"},
    };
    // Each case formats one normalized value with its formatter and compares the text exactly.
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.toText, c.slot, c.normalized), c.text)
            << "slot " << c.slot << " at " << c.normalized;
}

TEST (ParamTexts, timeTextsSwitchPrecisionAtTheirThresholds)
{
    // Just below a threshold the finer format rounds up to the coarser one's text.
    struct Case
    {
        float threshold;
        const char* below;
        const char* atOrAbove;
    };
    // From 99.95 upward the time text has no decimals, so 99.95 shows as "100" while the float
    // before it shows "99.9". At 9.995 it switches from two decimals to one: "10.0" at the
    // threshold, "9.99" just below it.
    const Case cases[] = {{99.95f, "99.9", "100"}, {9.995f, "9.99", "10.0"}};
    for (const auto& c : cases)
    {
        // The two ASSERTs confirm that the bisection really brackets the threshold before any text
        // is judged.
        float at = firstNormalizedReaching (kTagAttackTime, c.threshold);
        float below = std::nextafter (at, 0.f);
        ASSERT_LT (table.toPlain (kTagAttackTime, below), c.threshold);
        ASSERT_GE (table.toPlain (kTagAttackTime, at), c.threshold);
        EXPECT_EQ (textOf (formatTime, kTagAttackTime, below), c.below);
        EXPECT_EQ (textOf (formatTime, kTagAttackTime, at), c.atOrAbove);
    }
}

TEST (ParamTexts, anyValueGivesABoundedTerminatedText)
{
    // formatters[f] is paired by index with slots[f]; both arrays hold 11 entries.
    const ToTextFunc formatters[] = {
        formatOneDecimal, formatWhole,          formatTwoDecimals,     formatTime,
        formatTimeOrOff,  formatLoCut,          formatHiCut,           formatPercentOrOff,
        formatNoteValue,  formatNoteValueOrOff, formatScrollNoteValue,
    };
    const int32_t slots[] = {kTagOutputGain,     kTagSkipPattern,    kTagScrollTime, kTagAttackTime,
                             kTagHoldClosedTime, kTagLoCutFreq,      kTagHiCutFreq,  kTagBeatSkip,
                             kTagAttackNotes,    kTagLookaheadNotes, kTagScrollNotes};
    // Out-of-range magnitudes, values beyond float range, NaN and infinity, all of which must
    // still give non-empty bounded text.
    const double values[] = {1e300,
                             -1e300,
                             1e30,
                             -1e30,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -0.5,
                             2.0};
    for (size_t f = 0; f < std::size (formatters); ++f)
    {
        for (double v : values)
        {
            // The float route goes through toFloat32 and textOf. The host route below receives the
            // double itself, writes at most kHostTextUnits units, and must produce the same text
            // widened to units.
            auto text = textOf (formatters[f], slots[f], toFloat32 (v));
            EXPECT_FALSE (text.empty()) << "formatter " << f << " at " << v;

            TextUnit host[kHostTextUnits + 4];
            std::fill (std::begin (host), std::end (host), TextUnit ('#'));
            formatValueText (formatters[f], slots[f], v, host);
            for (int32_t i = kHostTextUnits; i < kHostTextUnits + 4; ++i)
                EXPECT_EQ (host[i], TextUnit ('#'));
            // Building the string reads up to the terminator, so this also checks that
            // formatValueText terminated within the units it wrote.
            EXPECT_EQ (std::basic_string<TextUnit> (host), units (u16 (text.c_str())));
        }
    }
}

// The first number anywhere in the text is read. Only the first comma acts as a decimal point. A
// sign counts only when it touches the digits, so "gain - 6" gives 6. An exponent with no digits
// is dropped ("4e" gives 4). Hex forms are refused outright rather than read as their leading 0,
// and so are the words nan and inf and anything beyond float range.
TEST (ParamTexts, readFirstNumber)
{
    struct Case
    {
        const char* text;
        bool found;
        float number;
    };
    const Case cases[] = {
        {"-30", true, -30.f},         {"50 %", true, 50.f}, {"2,5", true, 2.5f},
        {"1,5,6", true, 1.5f}, // only the first comma is a decimal point
        {"abc 12.5 ms", true, 12.5f}, {"+7", true, 7.f},    {".5", true, 0.5f},
        {"-.25dB", true, -0.25f},     {"3e2", true, 300.f}, {"4e", true, 4.f},
        {"gain - 6", true, 6.f},      {"", false, 0.f},     {"off", false, 0.f},
        {"words only", false, 0.f},   {"nan", false, 0.f},  {"inf", false, 0.f},
        {"-infinity", false, 0.f},    {"0x1A", false, 0.f}, {"-0x.8p1", false, 0.f},
        {"1e999", false, 0.f}, // does not fit a float
        {"-4e38", false, 0.f},
    };
    for (const auto& c : cases)
    {
        // A sentinel, so that a failed read can be shown to leave the output untouched.
        float number = -1234.f;
        auto text = units (u16 (c.text));
        EXPECT_EQ (readFirstNumber (text.c_str(), number), c.found) << c.text;
        if (c.found)
            EXPECT_EQ (number, c.number) << c.text;
        else
            EXPECT_EQ (number, -1234.f) << c.text << ": output changed";
    }

    float number = 0.f;
    EXPECT_FALSE (readFirstNumber (nullptr, number));
}

// Only the first 128 units are scanned. With 'x' in all of them, the "42" that follows is never
// reached; a '9' placed at index 126 is inside the window and is read.
TEST (ParamTexts, readFirstNumberReadsAtMost128UnitsAndAnyUtf16)
{
    float number = 0.f;

    // No terminator within the first 128 units: the number behind them is never reached.
    std::basic_string<TextUnit> longText (128, TextUnit ('x'));
    longText += units (u16 ("42"));
    EXPECT_FALSE (readFirstNumber (longText.c_str(), number));
    longText[126] = TextUnit ('9');
    EXPECT_TRUE (readFirstNumber (longText.c_str(), number));
    EXPECT_EQ (number, 9.f);

    // Lone surrogates, other non-ASCII units and full-width digits are no part of a number.
    const TextUnit odd[] = {0xD800, TextUnit ('-'), 0xDC00, TextUnit ('5'), 0xFF11, 0};
    EXPECT_TRUE (readFirstNumber (odd, number));
    EXPECT_EQ (number, 5.f);
    const TextUnit noAscii[] = {0xFF11, 0xFF12, 0xDBFF, 0};
    EXPECT_FALSE (readFirstNumber (noAscii, number));
}

// parseValueText writes a normalized value from typed text. Numbers beyond the range give its end.
// Where an end reads "off", a typed number stops 1e-6 inside it, and only "off" itself reaches
// that end. Typed numbers for the note lists are indexes, so "-2" reaches the "off" entry of
// HoldClosedNotes.
TEST (ParamTexts, typedTextsBecomeNormalizedValues)
{
    struct Case
    {
        const char* text;
        ToTextFunc toText;
        FromTextFunc fromText;
        int32_t slot;
        double normalized;
        double tolerance;
    };
    const Case cases[] = {
        {"-30", formatOneDecimal, parsePlain, kTagAttackThresh, 0.5, 1e-6},
        // Beyond either end of the range: that end.
        {"10", formatOneDecimal, parsePlain, kTagAttackThresh, 1.0, 0.0},
        {"12.25", formatOneDecimal, parsePlain, kTagAttackThresh, 1.0, 0.0},
        {"-20.5", formatOneDecimal, parsePlain, kTagTriggerLevel, 0.0, 0.0},
        {"-121", formatOneDecimal, parsePlain, kTagRange, 0.0, 0.0},
        {"1200", formatWhole, parsePlain, kTagSkipPattern, 1.0, 0.0},
        {"150 %", formatPercentOrOff, parsePercent, kTagBeatSkip, 1.0, 0.0},
        {"5 s", formatTimeOrOff, parsePlain, kTagLookaheadTime, 1.0, 0.0},
        {"25", formatNoteValue, parsePlain, kTagAttackNotes, 1.0, 0.0}, // an index past the list
        {"-2", formatNoteValueOrOff, parsePlain, kTagHoldClosedNotes, 0.0, 0.0},
        {"50", formatPercentOrOff, parsePercent, kTagBeatSkip, 0.5, 1e-6},
        {"50 %", formatPercentOrOff, parsePercent, kTagBeatSkip, 0.5, 1e-6},
        {"2,5", formatOneDecimal, parsePlain, kTagOutputGain, 42.5 / 80.0, 1e-6},
        {"574", formatWhole, parsePlain, kTagSkipPattern, 574.0 / 999.0, 1e-6},
        {"20000.1", formatLoCut, parsePlain, kTagLoCutFreq, 1.0, 1e-6},
        // At or below a logarithmic law's pole: the bottom of the range, or just inside it
        // where the bottom reads "off".
        {"0", formatLoCut, parsePlain, kTagLoCutFreq, 1e-6, 1e-9},
        {"-5", formatHiCut, parsePlain, kTagHiCutFreq, 0.0, 0.0},
        {"0", formatTime, parsePlain, kTagHoldOpenTime, 0.0, 0.0},
        {"-1", formatTime, parsePlain, kTagAttackTime, 0.0, 0.0},
        {"-20", formatTimeOrOff, parsePlain, kTagHoldClosedTime, 1e-6, 1e-9},
        // "off" only where the text shows it, at its own end.
        {"off", formatLoCut, parsePlain, kTagLoCutFreq, 0.0, 0.0},
        {" off ", formatHiCut, parsePlain, kTagHiCutFreq, 1.0, 0.0},
        {"off", formatTimeOrOff, parsePlain, kTagLookaheadTime, 0.0, 0.0},
        {"off", formatPercentOrOff, parsePercent, kTagBeatSkip, 0.0, 0.0},
        {"off", formatNoteValueOrOff, parsePlain, kTagHoldClosedNotes, 0.0, 0.0},
        // A number never reaches an "off" end.
        {"30000", formatHiCut, parsePlain, kTagHiCutFreq, 1.0 - 1e-6, 1e-7},
        {"0", formatPercentOrOff, parsePercent, kTagBeatSkip, 1e-6, 1e-9},
    };
    for (const auto& c : cases)
    {
        // -99 cannot be a result, so any case that left the output unwritten would fail.
        double normalized = -99.;
        auto text = units (u16 (c.text));
        ASSERT_TRUE (parseValueText (text.c_str(), c.toText, c.fromText, c.slot, normalized))
            << c.text;
        EXPECT_NEAR (normalized, c.normalized, c.tolerance) << c.text << " in slot " << c.slot;
    }

    // Nothing readable: false, and the value is left alone.
    struct Refused
    {
        const char* text;
        ToTextFunc toText;
        int32_t slot;
    };
    // Each refused text must return false and leave the value at 0.25. The texts are: an "off" the
    // formatter never shows, a case that doesn't match, no number, a note value not in the list,
    // trailing words after a note value, and a number that overflows float once scaled by kHz.
    const Refused refused[] = {
        {"off", formatOneDecimal, kTagAttackThresh},  // shows no "off"
        {"OFF", formatLoCut, kTagLoCutFreq},          // shown texts compare exactly
        {"loud", formatOneDecimal, kTagAttackThresh}, // no number
        {"1/5", formatNoteValue, kTagAttackNotes},    // no such note value
        {"1/16 swung", formatNoteValue, kTagAttackNotes},
        {"3e38 kHz", formatLoCut, kTagLoCutFreq}, // beyond a float once scaled
    };
    for (const auto& r : refused)
    {
        double unchanged = 0.25;
        auto text = units (u16 (r.text));
        EXPECT_FALSE (parseValueText (text.c_str(), r.toText, parsePlain, r.slot, unchanged))
            << r.text;
        EXPECT_EQ (unchanged, 0.25) << r.text;
    }
    double unchanged = 0.25;
    EXPECT_FALSE (parseValueText (nullptr, formatLoCut, parsePlain, kTagLoCutFreq, unchanged));
    EXPECT_EQ (unchanged, 0.25);
}

TEST (ParamTexts, typedNumbersBeyondTheRangeGiveItsEnds)
{
    // Every continuous parameter, typed numbers far and just beyond both ends: the value is that
    // end, or just inside it where that end reads "off".
    const char* const below[] = {"-1e30", "-99999", "-1000.5", "-121"};
    const char* const above[] = {"1e30", "99999", "20000.5 kHz", "1e6 s"};
    // Far and near numbers, with and without units, beyond each end of every continuous parameter.
    // The ends that read "off" shift the expected value 1e-6 inward.
    for (const auto& c : kContinuous)
    {
        double bottom = 0.0, top = 1.0;
        // formatNoteValueOrOff is left out of this list: its typed numbers are indexes, and "-2"
        // reaches its "off" entry, as the test above shows.
        if (c.toText == formatTimeOrOff || c.toText == formatLoCut ||
            c.toText == formatPercentOrOff)
            bottom = 1e-6;
        if (c.toText == formatHiCut)
            top = 1.0 - 1e-6;
        // An ASSERT failure here returns only from the lambda, so the remaining typed values are
        // still tried.
        auto expect = [&c] (const char* typed, double end)
        {
            double normalized = -99.;
            auto text = units (u16 (typed));
            ASSERT_TRUE (parseValueText (text.c_str(), c.toText, c.fromText, c.slot, normalized))
                << nameOf (c.slot) << ": " << typed;
            EXPECT_NEAR (normalized, end, 1e-7) << nameOf (c.slot) << ": " << typed;
        };
        for (const char* typed : below)
            expect (typed, bottom);
        for (const char* typed : above)
            expect (typed, top);
    }
}

TEST (ParamTexts, typedMinusSignsOtherThanHyphenReadAsMinus)
{
    // A typographic minus (as a copied text or some keyboards give it) must not read as plus.
    const std::u16string typed[] = {u"\u221220", u"\u221220 dB", u"\u201320", u"\uFF0D20"};
    for (const auto& t : typed)
    {
        double normalized = -99.;
        auto text = units (t);
        ASSERT_TRUE (parseValueText (text.c_str(), formatOneDecimal, parsePlain, kTagAttackThresh,
                                     normalized));
        EXPECT_EQ (textOf (formatOneDecimal, kTagAttackThresh, static_cast<float> (normalized)),
                   "-20.0");
    }
}

TEST (ParamTexts, typedTextsAreReadAsTheTextsMeanThem)
{
    // What a musician types, and the text the parameter then shows.
    struct Case
    {
        const char* typed;
        ToTextFunc toText;
        FromTextFunc fromText;
        int32_t slot;
        const char* shown;
    };
    // Units are applied. Times are shown in ms ("1 s" shows "1000"), ScrollTime in seconds ("500
    // ms" shows "0.50"), and kHz or a bare k multiplies by 1000. Note values are matched by
    // length: "1/8 dotted" shows "3/16", a triplet eighth shows "1/12", and "2/4" shows "1/2". A
    // bare number on a note list is an index.
    const Case cases[] = {
        {"-20", formatOneDecimal, parsePlain, kTagAttackThresh, "-20.0"},
        {"-20 dB", formatOneDecimal, parsePlain, kTagAttackThresh, "-20.0"},
        {"-20,5dB", formatOneDecimal, parsePlain, kTagRange, "-20.5"},
        {"10 ms", formatTime, parsePlain, kTagAttackTime, "10.0"},
        {"1 s", formatTime, parsePlain, kTagReleaseTime, "1000"},
        {"0.25 sec", formatTimeOrOff, parsePlain, kTagLookaheadTime, "250"},
        {"500 ms", formatTwoDecimals, parsePlain, kTagScrollTime, "0.50"},
        {"2 s", formatTwoDecimals, parsePlain, kTagScrollTime, "2.00"},
        {"5 kHz", formatLoCut, parsePlain, kTagLoCutFreq, "5000"},
        {"5000 Hz", formatLoCut, parsePlain, kTagLoCutFreq, "5000"},
        {"2.5k", formatHiCut, parsePlain, kTagHiCutFreq, "2500"},
        {"off", formatHiCut, parsePlain, kTagHiCutFreq, "off"},
        {"10", formatLoCut, parsePlain, kTagLoCutFreq, "10"},
        {"0", formatTimeOrOff, parsePlain, kTagLookaheadTime, "0.00"},
        {"0.01", formatTimeOrOff, parsePlain, kTagDelayAttTime, "0.01"},
        {"25 %", formatPercentOrOff, parsePercent, kTagBeatSkip, "25"},
        {"574", formatWhole, parsePlain, kTagSkipPattern, "574"},
        {"1/16", formatNoteValue, parsePlain, kTagAttackNotes, "1/16"},
        {"1/8 dotted", formatNoteValue, parsePlain, kTagAttackNotes, "3/16"},
        {"1/8 Triplet", formatNoteValue, parsePlain, kTagReleaseNotes, "1/12"},
        {"2/4", formatNoteValue, parsePlain, kTagHoldOpenNotes, "1/2"},
        {"5", formatNoteValue, parsePlain, kTagAttackNotes, "1/32"}, // an index, as before
        {"1/64", formatNoteValueOrOff, parsePlain, kTagLookaheadNotes, "1/64"},
        {"1/1 dotted", formatScrollNoteValue, parsePlain, kTagScrollNotes, "3/2"},
        {"4/1", formatScrollNoteValue, parsePlain, kTagScrollNotes, "4/1"},
    };
    for (const auto& c : cases)
    {
        double normalized = -99.;
        auto text = units (u16 (c.typed));
        ASSERT_TRUE (parseValueText (text.c_str(), c.toText, c.fromText, c.slot, normalized))
            << c.typed;
        // Normalized values are clamped before formatting, as startValue does.
        EXPECT_EQ (textOf (c.toText, c.slot, static_cast<float> (clampNormalized (normalized))),
                   c.shown)
            << c.typed << " in slot " << c.slot;
    }
}

TEST (ParamTexts, everyTextReadsBackToItself)
{
    // Across each continuous parameter's range, with its ends and the values just inside
    // them: a shown text typed back shows the same text again.
    std::vector<float> values = {
        0.f, 1.f, std::nextafter (0.f, 1.f), std::nextafter (1.f, 0.f), 1e-6f, 1.f - 1e-6f};
    for (int i = 0; i <= 2000; ++i)
        values.push_back (static_cast<float> (i) / 2000.f);
    for (const auto& c : kContinuous)
    {
        for (float v : values)
        {
            auto shown = textOf (c.toText, c.slot, v);
            double back = -99.;
            auto typed = units (u16 (shown.c_str()));
            ASSERT_TRUE (parseValueText (typed.c_str(), c.toText, c.fromText, c.slot, back))
                << nameOf (c.slot) << ": " << shown;
            EXPECT_EQ (textOf (c.toText, c.slot, static_cast<float> (clampNormalized (back))),
                       shown)
                << nameOf (c.slot) << " at " << v;
        }
    }
}

TEST (ParamTexts, listEntriesByNameOrNoteValue)
{
    // readListEntry returns the entry's index, or -1 when nothing matches. It trims surrounding
    // spaces and compares case-sensitively; a part of an entry does not match. Note values match
    // by length, so "1/8 dotted" finds the same entry, 13, as "3/16". "1/128" is absent from the
    // list with "off".
    const char* const shapes[] = {"Linear", "S-Curve", "Arched", "Scooped"};
    struct Case
    {
        const char* typed;
        const char* const* names;
        int32_t count;
        int32_t entry;
    };
    const Case cases[] = {
        {"Arched", shapes, 4, 2},
        {" S-Curve ", shapes, 4, 1},
        {"s-curve", shapes, 4, -1}, // entries compare exactly, as the list compares them
        {"Curve", shapes, 4, -1},
        {"3/16", noteValueNames, kNoteValueCount, 13},
        {"1/8 dotted", noteValueNames, kNoteValueCount, 13},
        {"off", noteValueNamesWithOff, kNoteValueWithOffCount, 0},
        {"1/128", noteValueNamesWithOff, kNoteValueWithOffCount, -1},
        {"8/3", scrollNoteValueNames, kScrollNoteValueCount, 16},
        {"", shapes, 4, -1},
    };
    for (const auto& c : cases)
    {
        auto text = units (u16 (c.typed));
        EXPECT_EQ (readListEntry (text.c_str(), c.names, c.count), c.entry) << c.typed;
    }
}

// Each slot's maximum is count - 1, so index i is plain value i. Formatting every index must give
// that list's own name. The formatter is chosen by comparing the list pointer.
TEST (ParamTexts, noteValueListsMatchTheirSlots)
{
    struct List
    {
        const char* const* names;
        int32_t count;
        int32_t slot;
        const char* first;
        const char* last;
    };
    const List lists[] = {
        {noteValueNames, kNoteValueCount, kTagAttackNotes, "1/128", "1/1"},
        {noteValueNamesWithOff, kNoteValueWithOffCount, kTagHoldClosedNotes, "off", "1/1"},
        {scrollNoteValueNames, kScrollNoteValueCount, kTagScrollNotes, "1/16", "4/1"},
    };
    for (const auto& l : lists)
    {
        EXPECT_STREQ (l.names[0], l.first);
        EXPECT_STREQ (l.names[l.count - 1], l.last);
        EXPECT_EQ (table.getMaximum (l.slot), static_cast<float> (l.count - 1));
        for (int32_t i = 0; i < l.count; ++i)
        {
            auto text = textOf (l.names == noteValueNames          ? formatNoteValue
                                : l.names == noteValueNamesWithOff ? formatNoteValueOrOff
                                                                   : formatScrollNoteValue,
                                l.slot, table.toNormalized (l.slot, static_cast<float> (i)));
            EXPECT_EQ (text, l.names[i]) << "entry " << i;
        }
    }
    // Spot checks that fix entries in the middle of each list, not just its two ends.
    EXPECT_STREQ (noteValueNames[11], "1/8");
    EXPECT_STREQ (noteValueNamesWithOff[3], "3/128");
    EXPECT_STREQ (scrollNoteValueNames[12], "1/1");
}
