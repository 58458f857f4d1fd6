// The range table against its own numbers: defaults, conversions per law, round trips.
#include "ParamTable.h"

#include "ParamGolden.h"
#include "ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// One default-built table read by every test below; tests that need other entries build a table of
// their own, so this one's values stay as constructed throughout.
const ParamTable table;

// For each golden row that has a slot, the plain default must match exactly and its normalized
// form must match within 2e-6. The second loop ties both sources together: over every stored slot,
// ParamIds reports a parameter exactly where a golden row exists.
TEST (ParamTable, DefaultOfEveryParameter)
{
    for (const ParamGolden::Row& row : ParamGolden::kRows)
    {
        if (!ParamGolden::hasSlot (row))
            continue;
        EXPECT_EQ (table.getDefault (row.tag), row.plain) << ParamGolden::nameOf (row);
        // The normalized value is taken from the whole defaults set, the same way a stored state
        // would be read.
        EXPECT_NEAR (table.toNormalizedAt (row.tag, table.getDefaults()), row.normalized, 2e-6)
            << ParamGolden::nameOf (row);
    }
    for (int32_t slot = 0; slot < ParamIds::kStoredParamCount; ++slot)
        EXPECT_EQ (ParamIds::hasParameter (slot), ParamGolden::rowOf (slot) != nullptr)
            << "slot " << slot << ": a parameter has a golden row, and only a parameter";
}

// The level displays' spans start at their floor, which is 0 on their law.
TEST (ParamTable, DisplaySpansStartAtTheirFloor)
{
    // These three slots' defaults lie at the very bottom of their spans, so the conversion must
    // give exactly 0, not a value near it.
    for (int32_t slot : {53, 54, 55})
        EXPECT_EQ (table.toNormalizedAt (slot, table.getDefaults()), 0.f) << "slot " << slot;
}

TEST (ParamTable, SlotsWithoutAParameterAreEmpty)
{
    // These slots carry no entry, so their bounds are all zero: toNormalized then divides zero by
    // zero and gives NaN, toPlain of an ordinary input gives 0, and a NaN input comes back as NaN.
    for (int32_t slot : {2, 7, 10, 52})
    {
        EXPECT_EQ (table.getDefault (slot), 0.f);
        EXPECT_EQ (table.getMinimum (slot), 0.f);
        EXPECT_EQ (table.getMaximum (slot), 0.f);
        EXPECT_TRUE (std::isnan (table.toNormalized (slot, 0.f))) << slot; // 0 / 0
        EXPECT_EQ (table.toPlain (slot, 0.3f), 0.f);
        EXPECT_TRUE (std::isnan (table.toPlain (slot, std::nanf (""))));
    }
}

TEST (ParamTable, InexactDecimalsAreTheirNearestFloats)
{
    // Widening to double exposes the exact float stored, so each bound must be the float nearest
    // its decimal, not a neighbour one step off.
    EXPECT_EQ (static_cast<double> (table.getMinimum (28)), 0.009999999776482582);
    EXPECT_EQ (static_cast<double> (table.getMinimum (16)), 9.899999618530273);
    EXPECT_EQ (static_cast<double> (table.getMaximum (16)), 20000.099609375);
}

// One conversion probe; a tolerance of 0 demands an exact result.
struct ConversionCase
{
    int32_t slot;
    float input;
    float expected;
    float tolerance; // relative to float rounding of the law's own steps
};

// clang-format off
const ConversionCase kToPlain[] = {
    {19, 0.9999f, 998.f, 0.f},      // truncation, not rounding
    {19, 1.5f, 999.f, 0.f},         // clamped from above
    {19, -0.5f, 0.f, 0.f},          // clamped from below
    {20, 0.9999f, 0.f, 0.f},        // a switch is on only at 1
    {20, 1.f, 1.f, 0.f},
    {16, 0.5f, 444.97f, 0.01f},
    {17, 1.0000026f, 20000.496f, 0.01f},
    {32, -0.00144233f, 0.f, 1e-5f},
    {11, 0.75f, 20.f, 1e-5f},
    {15, 0.f, -120.f, 0.f},
};
const ConversionCase kToNormalized[] = {
    {19, 1000.f, 1.001001f, 1e-6f}, // not clamped
    {53, 1.f, 1.f, 0.f},
    {53, 4.f, 1.f, 0.f},            // level law clamps from above
    {53, 0.001f, 0.f, 1e-6f},
    {53, 0.0001f, -0.333333f, 1e-6f}, // but not from below
    {53, 0.f, 0.f, 0.f},
    {53, 1e-26f, 0.f, 0.f},
    {16, 9.9f, 0.f, 0.f},
    {16, 20000.1f, 1.f, 1e-6f},
};
// clang-format on

TEST (ParamTable, ConversionsAtTheirEdges)
{
    // Each table is run against the conversion it tests: kToPlain through toPlain, kToNormalized
    // through toNormalized.
    for (const ConversionCase& c : kToPlain)
        EXPECT_NEAR (table.toPlain (c.slot, c.input), c.expected, c.tolerance)
            << "toPlain slot " << c.slot << " of " << c.input;
    for (const ConversionCase& c : kToNormalized)
        EXPECT_NEAR (table.toNormalized (c.slot, c.input), c.expected, c.tolerance)
            << "toNormalized slot " << c.slot << " of " << c.input;
}

TEST (ParamTable, NonFiniteInputsGiveDefinedResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Given a NaN input, the integer law yields its minimum, 0; an infinite input clamps to the
    // maximum, 999.
    EXPECT_EQ (table.toPlain (19, nan), 0.f); // an integer law takes the minimum
    EXPECT_EQ (table.toPlain (19, std::numeric_limits<float>::infinity()), 999.f);
    EXPECT_EQ (table.toNormalized (53, nan), 0.f);
    EXPECT_TRUE (std::isinf (table.toNormalized (16, 0.f))); // log of 0, left as the law gives it

    // A private table is needed because setEntry changes entries, and the shared table must stay
    // as built. With a top of 10, 1.55 gives 15.5, truncated to 15.
    ParamTable unclamped;
    unclamped.setEntry (2, 0.f, 0.f, 10.f, CurveKind::kIntegerUnclamped);
    EXPECT_EQ (unclamped.toPlain (2, 1.55f), 15.f);
    EXPECT_EQ (unclamped.toPlain (2, nan), 0.f);
    // 2147483520 is 2^31 - 128, the largest float below 2^31, so a huge input saturates there
    // rather than overflowing a 32-bit integer.
    EXPECT_EQ (unclamped.toPlain (2, 1e30f), 2147483520.f);
}

// For each kInteger slot, every whole number in its range must survive a trip to normalized and
// back unchanged. toPlain truncates (0.9999 gives 998 on slot 19), so any normalized value that
// lands a hair low would lose a step. ASSERT stops at the first miss.
TEST (ParamTable, EveryWholeNumberOfAnIntegerSlotRoundTripsExactly)
{
    for (int32_t slot = 0; slot < ParamTable::kSlotCount; ++slot)
    {
        if (table.getKind (slot) != CurveKind::kInteger)
            continue;
        // Stepping k by 1.f stays exact because these ranges are far below 2^24.
        for (float k = table.getMinimum (slot); k <= table.getMaximum (slot); k += 1.f)
            ASSERT_EQ (table.toPlain (slot, table.toNormalized (slot, k)), k) << "slot " << slot;
    }
}

TEST (ParamTable, ContinuousLawsRoundTripAcrossTheirRange)
{
    // Slots 2 and 7 are empty in the shared table, so they get root laws here; the other slots
    // come from the shared table.
    ParamTable roots;
    roots.setEntry (2, 0.f, 1.f, 100.f, CurveKind::kSquareRoot);
    roots.setEntry (7, 0.f, 1.f, 1000.f, CurveKind::kCubeRoot);
    for (int32_t slot : {2, 7, 11, 16, 28, 29, 30, 31, 33, 34, 35})
    {
        const ParamTable& t = (slot == 2 || slot == 7) ? roots : table;
        // A step of 0.125 is exact in float, so the sweep hits both 0 and 1 exactly, nine points
        // per slot.
        for (float a = 0.f; a <= 1.f; a += 0.125f)
        {
            const float plain = t.toPlain (slot, a);
            EXPECT_NEAR (t.toNormalized (slot, plain), a, 2e-5f) << "slot " << slot << " at " << a;
        }
    }
    EXPECT_NEAR (roots.toPlain (2, 0.5f), 30.25f, 1e-4f);   // ((10 - 1) / 2 + 1)^2
    EXPECT_NEAR (roots.toPlain (7, 0.5f), 166.375f, 1e-2f); // ((10 - 1) / 2 + 1)^3
}

} // namespace
