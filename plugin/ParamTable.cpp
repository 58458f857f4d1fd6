// The range rows and the conversions, all in single precision.
#include "ParamTable.h"

#include "ParamIds.h"

#include <cmath>
#include <limits>

namespace
{

using namespace ParamIds;
using enum CurveKind; // the rows below name their laws unqualified

// One range row: the constructor copies each into the table's arrays at its slot, so rows need not
// be in slot order and slots without a row keep their zero-initialized values.
struct RangeRow
{
    // Index into the table's arrays, 0 to kSlotCount - 1; setEntry drops a row outside that range.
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
    { kTagAB,                  0.f,      0.f,    1.f,      kLinear      },
    { kTagBypass,              0.f,      0.f,    1.f,      kLinear      },
    { kTagMonitorTrigger,      0.f,      0.f,    1.f,      kLinear      },
    { kTagSuppressClicks,      0.f,      0.f,    1.f,      kLinear      },
    { kTagLinkChannels,        1.f,      0.f,    1.f,      kLinear      },
    { kTagDuck,                0.f,      0.f,    1.f,      kLinear      },
    { kTagAttackShape,         1.f,      0.f,    3.f,      kLinear      },
    { kTagReleaseShape,        1.f,      0.f,    3.f,      kLinear      },
    { kTagOutputGain,          0.f,      -40.f,  40.f,     kLinear      }, // dB
    { kTagTriggerLevel,        0.f,      -20.f,  60.f,     kLinear      }, // dB
    { kTagAttackThresh,        -20.f,    -60.f,  0.f,      kLinear      }, // dB
    { kTagReleaseThresh,       -20.f,    -60.f,  0.f,      kLinear      }, // dB
    { kTagRange,               -60.f,    -120.f, 0.f,      kLinear      }, // dB
    { kTagLoCutFreq,           9.9f,     9.9f,   20000.1f, kLog         }, // Hz
    { kTagHiCutFreq,           20000.5f, 9.9f,   20000.1f, kLog         }, // Hz
    { kTagBeatSkip,            0.f,      0.f,    1.f,      kLinear      },
    { kTagSkipPattern,         574.f,    0.f,    999.f,    kInteger     },
    { kTagSyncAttack,          0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncRelease,         0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncHoldOpen,        0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncHoldClosed,      0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncDelayAtt,        0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncForceRel,        0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncLookahead,       0.f,      0.f,    1.f,      kInteger     },
    { kTagSyncScroll,          0.f,      0.f,    1.f,      kInteger     },
    { kTagAttackTime,          10.f,     0.01f,  3000.f,   kLogOffset1  }, // ms
    { kTagReleaseTime,         50.f,     0.01f,  4000.f,   kLogOffset1  }, // ms
    { kTagHoldOpenTime,        35.f,     1.f,    1000.f,   kLog         }, // ms
    { kTagHoldClosedTime,      0.f,      0.f,    4000.f,   kLogOffset15 }, // ms
    { kTagDelayAttTime,        0.f,      0.01f,  1000.f,   kLogOffset1  }, // ms
    { kTagForceRelTime,        10.f,     10.f,   1000.f,   kLogOffset1  }, // ms
    { kTagLookaheadTime,       0.f,      0.f,    1000.f,   kLogOffset1  }, // ms
    { kTagScrollTime,          4.f,      0.25f,  20.f,     kLog         }, // s
    { kTagAttackNotesMenu,     11.f,     0.f,    20.f,     kInteger     },
    { kTagReleaseNotesMenu,    11.f,     0.f,    20.f,     kInteger     },
    { kTagHoldOpenNotesMenu,   5.f,      0.f,    20.f,     kInteger     },
    { kTagHoldClosedNotesMenu, 0.f,      0.f,    19.f,     kInteger     },
    { kTagDelayAttNotesMenu,   0.f,      0.f,    19.f,     kInteger     },
    { kTagForceRelNotesMenu,   0.f,      0.f,    19.f,     kInteger     },
    { kTagLookaheadNotesMenu,  0.f,      0.f,    19.f,     kInteger     },
    { kTagScrollNotesMenu,     12.f,     0.f,    18.f,     kInteger     },
    { kTagAttackNotes,         11.f,     0.f,    20.f,     kInteger     },
    { kTagReleaseNotes,        11.f,     0.f,    20.f,     kInteger     },
    { kTagHoldOpenNotes,       5.f,      0.f,    20.f,     kInteger     },
    { kTagHoldClosedNotes,     0.f,      0.f,    19.f,     kInteger     },
    { kTagDelayAttNotes,       0.f,      0.f,    19.f,     kInteger     },
    { kTagForceRelNotes,       0.f,      0.f,    19.f,     kInteger     },
    { kTagLookaheadNotes,      0.f,      0.f,    19.f,     kInteger     },
    { kTagScrollNotes,         12.f,     0.f,    18.f,     kInteger     },
    { 53,                      -60.f,    -60.f,  0.f,      kDecibel     }, // input and output meters
    { 54,                      -120.f,   -120.f, 0.f,      kDecibel     }, // gate meters
    { 55,                      -60.f,    -60.f,  0.f,      kDecibel     }, // level display
};
// clang-format on
static_assert (sizeof (kRangeRows) / sizeof (kRangeRows[0]) == ParamTable::kSlotCount - 4,
               "every slot but the four without a parameter has a row");

// Truncation toward zero that is defined for every float: the value is clamped to [lo, hi]
// first and NaN becomes lo.
float truncateWithin (float v, float lo, float hi)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is also replaced
    // by lo.
    if (!(v >= lo))
        v = lo;
    if (v > hi)
        v = hi;
    // The cast truncates toward zero, e.g. 499.5 gives 499 and -2.7 gives -2; it is defined as
    // long as lo and hi themselves lie within int32.
    return static_cast<float> (static_cast<int32_t> (v));
}

// The widest float range whose truncation fits an int32.
constexpr float kInt32Low = -2147483648.f;
// Floats near 2^31 are spaced 128 apart, so 2^31 - 128 is the largest float below 2^31; 2^31
// itself would overflow the cast.
constexpr float kInt32High = 2147483520.f;

} // namespace

// Slots 2, 7, 10 and 52 have no row and keep default, minimum and maximum 0 with kind kLinear, the
// zero enumerator.
ParamTable::ParamTable()
{
    for (const RangeRow& row : kRangeRows)
        setEntry (row.slot, row.defaultValue, row.minimum, row.maximum, row.kind);
}

void ParamTable::setEntry (int32_t slot, float defaultValue, float minimum, float maximum,
                           CurveKind kind)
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
    // Maps (plain + offset) logarithmically between (offset + min) and (offset + max), so a range
    // that starts at 0, like 0 to 4000 ms with offset 15, stays off the log's pole.
    const float c = 1.f / (offset + minimums[slot]);
    // Example, attack time (0.01 to 3000 ms, offset 1) at 10 ms: ln (11 / 1.01) / ln (3001 / 1.01)
    // = 2.388 / 7.997, about 0.299.
    return std::log ((plain + offset) * c) / std::log ((offset + maximums[slot]) * c);
}

float ParamTable::logOffsetToPlain (int32_t slot, float normalized, float offset) const
{
    const float low = std::log (offset + minimums[slot]);
    // Interpolates linearly between the two logs, exponentiates and removes the offset: normalized
    // 0 gives min, 1 gives max.
    return std::exp ((std::log (offset + maximums[slot]) - low) * normalized + low) - offset;
}

float ParamTable::toNormalized (int32_t slot, float plain) const
{
    if (!inRange (slot))
        return 0.f;
    const float min = minimums[slot];
    const float max = maximums[slot];
    switch (kinds[slot])
    {
    // Both integer laws share the linear forward map and differ only in toPlain. Nothing here
    // clamps, so a plain value outside the range gives a result outside 0..1.
    case CurveKind::kLinear:
    case CurveKind::kInteger:
    case CurveKind::kIntegerUnclamped:
        return (plain - min) / (max - min);
    case CurveKind::kLog:
    {
        // ln (plain / min) / ln (max / min); scroll time (0.25 to 20 s) at 4 s gives ln 16 / ln
        // 80, about 0.633. A plain value at or below zero gives NaN or negative infinity.
        const float c = 1.f / min;
        return std::log (c * plain) / std::log (c * max);
    }
    case CurveKind::kLogOffset1:
        return logOffsetToNormalized (slot, plain, 1.f);
    case CurveKind::kLogOffset15:
        return logOffsetToNormalized (slot, plain, 15.f);
    // The square-root and cube-root laws interpolate linearly between the roots of min and max.
    case CurveKind::kSquareRoot:
        return (std::sqrt (plain) - std::sqrt (min)) / (std::sqrt (max) - std::sqrt (min));
    case CurveKind::kCubeRoot:
        return (std::cbrt (plain) - std::cbrt (min)) / (std::cbrt (max) - std::cbrt (min));
    case CurveKind::kDecibel:
        // Only the span max - min is used, so plain 1 (0 dB) maps to 1: on slot 53 (-60 to 0),
        // plain 0.1 gives -20 / 60 + 1, about 0.667. Only the top is capped, so levels below the
        // span go negative; plain at or below 1e-25, and NaN, give 0.
        if (plain > 1e-25f)
            return std::fmin (20.f * std::log10 (plain) / (max - min) + 1.f, 1.f);
        return 0.f;
    }
    // Reached only for a kind outside the enumerators.
    return 0.f;
}

float ParamTable::toPlain (int32_t slot, float normalized) const
{
    if (!inRange (slot))
        return 0.f;
    const float min = minimums[slot];
    const float max = maximums[slot];
    switch (kinds[slot])
    {
    case CurveKind::kLinear:
        return (max - min) * normalized + min;
    case CurveKind::kInteger:
        // Skip pattern (0 to 999) at 0.5 gives 499.5, truncated to 499; the result is also clamped
        // to min..max.
        return truncateWithin ((max - min) * normalized + min, min, max);
    case CurveKind::kIntegerUnclamped:
    {
        const float v = (max - min) * normalized + min;
        // NaN becomes min; otherwise the value is only clamped to what int32 holds, so the
        // truncation stays defined for any range.
        return std::isnan (v) ? min : truncateWithin (v, kInt32Low, kInt32High);
    }
    case CurveKind::kLog:
        // Inverse of the kLog law: min * (max / min) ^ normalized.
        return min * std::exp (std::log (max / min) * normalized);
    case CurveKind::kLogOffset1:
        return logOffsetToPlain (slot, normalized, 1.f);
    case CurveKind::kLogOffset15:
        return logOffsetToPlain (slot, normalized, 15.f);
    case CurveKind::kSquareRoot:
    {
        const float root = (std::sqrt (max) - std::sqrt (min)) * normalized + std::sqrt (min);
        // Squaring the interpolated root restores the plain value; the cube-root law below does
        // the same with the cube.
        return root * root;
    }
    case CurveKind::kCubeRoot:
    {
        const float root = std::cbrt (min) + (std::cbrt (max) - std::cbrt (min)) * normalized;
        return root * root * root;
    }
    case CurveKind::kDecibel:
        // The inverse of the level law; no caller converts a level display to plain.
        return std::pow (10.f, (normalized - 1.f) * (max - min) / 20.f);
    }
    // Linear fallback for a kind outside the enumerators.
    return (max - min) * normalized + min;
}
