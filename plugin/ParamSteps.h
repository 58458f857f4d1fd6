// Step counts of the stored parameters that the host sees as lists, and the rule that turns a
// normalized value into a list entry. The processor quantises by the same rule, so a value
// between two entries runs as the entry the host shows.
#pragma once

#include "ParamIds.h"

#include <cstdint>

namespace ParamSteps
{

// 0: continuous. Tags 2, 7 and 10 carry no parameter.
// clang-format off
constexpr int32_t kStepCounts[ParamIds::kStoredParamCount] = {
    1, 1, 0, 1, 1, 1, 1, 0, 3, 3,             //  0 AB, Bypass, -, Monitor, Suppress, Link, Duck, -, shapes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // 10 continuous
    1, 1, 1, 1, 1, 1, 1, 1,                   // 20 the eight sync switches
    0, 0, 0, 0, 0, 0, 0, 0,                   // 28 times
    20, 20, 20, 19, 19, 19, 19, 18,           // 36 the note menus
    0, 0, 0, 0, 0, 0, 0, 0,                   // 44 note values
};
// clang-format on

constexpr int32_t stepCount (int32_t tag)
{
    return tag >= 0 && tag < ParamIds::kStoredParamCount ? kStepCounts[tag] : 0;
}

// The list entry of a normalized value: min (steps, floor (v * (steps + 1))), 0 for NaN; in
// double precision, as the host-side list computes it from the same value.
inline int32_t entryOf (int32_t steps, double normalized)
{
    if (!(normalized > 0.))
        return 0;
    if (normalized >= 1.)
        return steps;
    const auto entry = static_cast<int32_t> (normalized * static_cast<double> (steps + 1));
    return entry < steps ? entry : steps;
}

// A stepped parameter's value moved onto its entry; others unchanged.
inline float quantize (int32_t tag, float normalized)
{
    const int32_t steps = stepCount (tag);
    if (steps == 0)
        return normalized;
    return static_cast<float> (entryOf (steps, normalized)) / static_cast<float> (steps);
}

} // namespace ParamSteps
