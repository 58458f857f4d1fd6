// The range rows and the conversions, all in single precision.
#include "ParamTable.h"

#include <cmath>
#include <limits>

namespace
{

struct RangeRow
{
    int32_t slot;
    float defaultValue;
    float minimum;
    float maximum;
    CurveKind kind;
};

// Slots 2, 7, 10 and 52 carry no parameter and stay zero. 53 to 55 only record the level
// displays' spans.
// clang-format off
constexpr RangeRow kRangeRows[] = {
    { 0,  0.f,      0.f,    1.f,       kCurveLinear },      // AB
    { 1,  0.f,      0.f,    1.f,       kCurveLinear },      // Bypass
    { 3,  0.f,      0.f,    1.f,       kCurveLinear },      // Monitor Trigger
    { 4,  0.f,      0.f,    1.f,       kCurveLinear },      // Suppress Clicks
    { 5,  1.f,      0.f,    1.f,       kCurveLinear },      // Link Channels
    { 6,  0.f,      0.f,    1.f,       kCurveLinear },      // Duck
    { 8,  1.f,      0.f,    3.f,       kCurveLinear },      // Attack Shape
    { 9,  1.f,      0.f,    3.f,       kCurveLinear },      // Release Shape
    { 11, 0.f,      -40.f,  40.f,      kCurveLinear },      // Output Gain, dB
    { 12, 0.f,      -20.f,  60.f,      kCurveLinear },      // Trigger Level, dB
    { 13, -20.f,    -60.f,  0.f,       kCurveLinear },      // Attack Thresh, dB
    { 14, -20.f,    -60.f,  0.f,       kCurveLinear },      // Release Thresh, dB
    { 15, -60.f,    -120.f, 0.f,       kCurveLinear },      // Range, dB
    { 16, 9.9f,     9.9f,   20000.1f,  kCurveLog },         // Lo-Cut Freq, Hz
    { 17, 20000.5f, 9.9f,   20000.1f,  kCurveLog },         // Hi-Cut Freq, Hz
    { 18, 0.f,      0.f,    1.f,       kCurveLinear },      // Beat Skip
    { 19, 574.f,    0.f,    999.f,     kCurveInteger },     // Skip Pattern
    { 20, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Attack
    { 21, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Release
    { 22, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Hold Open
    { 23, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Hold Closed
    { 24, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Delay Att
    { 25, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Force Rel
    { 26, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Lookahead
    { 27, 0.f,      0.f,    1.f,       kCurveInteger },     // Sync Scroll
    { 28, 10.f,     0.01f,  3000.f,    kCurveLogOffset1 },  // Attack Time, ms
    { 29, 50.f,     0.01f,  4000.f,    kCurveLogOffset1 },  // Release Time, ms
    { 30, 35.f,     1.f,    1000.f,    kCurveLog },         // Hold Open Time, ms
    { 31, 0.f,      0.f,    4000.f,    kCurveLogOffset15 }, // Hold Closed Time, ms
    { 32, 0.f,      0.01f,  1000.f,    kCurveLogOffset1 },  // Delay Att Time, ms
    { 33, 10.f,     10.f,   1000.f,    kCurveLogOffset1 },  // Force Rel Time, ms
    { 34, 0.f,      0.f,    1000.f,    kCurveLogOffset1 },  // Lookahead Time, ms
    { 35, 4.f,      0.25f,  20.f,      kCurveLog },         // Scroll Time, s
    { 36, 11.f,     0.f,    20.f,      kCurveInteger },     // Attack Notes Menu
    { 37, 11.f,     0.f,    20.f,      kCurveInteger },     // Release Notes Menu
    { 38, 5.f,      0.f,    20.f,      kCurveInteger },     // Hold Open Notes Menu
    { 39, 0.f,      0.f,    19.f,      kCurveInteger },     // Hold Closed Notes Menu
    { 40, 0.f,      0.f,    19.f,      kCurveInteger },     // Delay Att Notes Menu
    { 41, 0.f,      0.f,    19.f,      kCurveInteger },     // Force Rel Notes Menu
    { 42, 0.f,      0.f,    19.f,      kCurveInteger },     // Lookahead Notes Menu
    { 43, 12.f,     0.f,    18.f,      kCurveInteger },     // Scroll Notes Menu
    { 44, 11.f,     0.f,    20.f,      kCurveInteger },     // Attack Notes
    { 45, 11.f,     0.f,    20.f,      kCurveInteger },     // Release Notes
    { 46, 5.f,      0.f,    20.f,      kCurveInteger },     // Hold Open Notes
    { 47, 0.f,      0.f,    19.f,      kCurveInteger },     // Hold Closed Notes
    { 48, 0.f,      0.f,    19.f,      kCurveInteger },     // Delay Att Notes
    { 49, 0.f,      0.f,    19.f,      kCurveInteger },     // Force Rel Notes
    { 50, 0.f,      0.f,    19.f,      kCurveInteger },     // Lookahead Notes
    { 51, 12.f,     0.f,    18.f,      kCurveInteger },     // Scroll Notes
    { 53, -60.f,    -60.f,  0.f,       kCurveDecibel },     // input and output meters
    { 54, -120.f,   -120.f, 0.f,       kCurveDecibel },     // gate meters
    { 55, -60.f,    -60.f,  0.f,       kCurveDecibel },     // level display
};
// clang-format on
static_assert (sizeof (kRangeRows) / sizeof (kRangeRows[0]) == ParamTable::kSlotCount - 4,
               "every slot but the four without a parameter has a row");

// Truncation toward zero that is defined for every float: the value is clamped to [lo, hi]
// first and NaN becomes lo.
float truncateWithin (float v, float lo, float hi)
{
    if (!(v >= lo))
        v = lo;
    if (v > hi)
        v = hi;
    return static_cast<float> (static_cast<int32_t> (v));
}

// The widest float range whose truncation fits an int32.
constexpr float kInt32Low = -2147483648.f;
constexpr float kInt32High = 2147483520.f;

} // namespace

ParamTable::ParamTable()
{
    for (const RangeRow& row : kRangeRows)
        setEntry (row.slot, row.defaultValue, row.minimum, row.maximum, row.kind);
}

void ParamTable::setEntry (int32_t slot, float defaultValue, float minimum, float maximum,
                           int32_t kind)
{
    if (!inRange (slot))
        return;
    defaults[slot] = defaultValue;
    minimums[slot] = minimum;
    maximums[slot] = maximum;
    kinds[slot] = kind;
}

float ParamTable::logOffsetToNormalized (int32_t slot, float plain, float offset) const
{
    const float c = 1.f / (offset + minimums[slot]);
    return std::log ((plain + offset) * c) / std::log ((offset + maximums[slot]) * c);
}

float ParamTable::logOffsetToPlain (int32_t slot, float normalized, float offset) const
{
    const float low = std::log (offset + minimums[slot]);
    return std::exp ((std::log (offset + maximums[slot]) - low) * normalized + low) - offset;
}

float ParamTable::toNormalized (int32_t slot, float plain) const
{
    if (!inRange (slot))
        return 0.f;
    const float min = minimums[slot];
    const float max = maximums[slot];
    switch (static_cast<CurveKind> (kinds[slot]))
    {
    case kCurveLinear:
    case kCurveInteger:
    case kCurveIntegerUnclamped:
        return (plain - min) / (max - min);
    case kCurveLog:
    {
        const float c = 1.f / min;
        return std::log (c * plain) / std::log (c * max);
    }
    case kCurveLogOffset1:
        return logOffsetToNormalized (slot, plain, 1.f);
    case kCurveLogOffset15:
        return logOffsetToNormalized (slot, plain, 15.f);
    case kCurveSquareRoot:
        return (std::sqrt (plain) - std::sqrt (min)) / (std::sqrt (max) - std::sqrt (min));
    case kCurveCubeRoot:
        return (std::cbrt (plain) - std::cbrt (min)) / (std::cbrt (max) - std::cbrt (min));
    case kCurveDecibel:
        if (plain > 1e-25f)
            return std::fmin (20.f * std::log10 (plain) / (max - min) + 1.f, 1.f);
        return 0.f;
    case kCurveKindCount:
        break;
    }
    return 0.f;
}

float ParamTable::toPlain (int32_t slot, float normalized) const
{
    if (!inRange (slot))
        return 0.f;
    const float min = minimums[slot];
    const float max = maximums[slot];
    switch (static_cast<CurveKind> (kinds[slot]))
    {
    case kCurveLinear:
        return (max - min) * normalized + min;
    case kCurveInteger:
        return truncateWithin ((max - min) * normalized + min, min, max);
    case kCurveIntegerUnclamped:
    {
        const float v = (max - min) * normalized + min;
        return std::isnan (v) ? min : truncateWithin (v, kInt32Low, kInt32High);
    }
    case kCurveLog:
        return min * std::exp (std::log (max / min) * normalized);
    case kCurveLogOffset1:
        return logOffsetToPlain (slot, normalized, 1.f);
    case kCurveLogOffset15:
        return logOffsetToPlain (slot, normalized, 15.f);
    case kCurveSquareRoot:
    {
        const float root = (std::sqrt (max) - std::sqrt (min)) * normalized + std::sqrt (min);
        return root * root;
    }
    case kCurveCubeRoot:
    {
        const float root = std::cbrt (min) + (std::cbrt (max) - std::cbrt (min)) * normalized;
        return root * root * root;
    }
    case kCurveDecibel:
        // The inverse of the level law; no caller converts a level display to plain.
        return std::pow (10.f, (normalized - 1.f) * (max - min) / 20.f);
    case kCurveKindCount:
        break;
    }
    return (max - min) * normalized + min;
}
