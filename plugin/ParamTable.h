// Range table of parameter slots 0 to 55: plain default, minimum, maximum and the law that maps
// a plain value to the normalized 0..1 value a host exchanges.
#pragma once

#include <cstdint>

enum class CurveKind : int32_t
{
    kLinear = 0,
    kInteger = 1,          // truncated to a whole number and clamped to the range
    kIntegerUnclamped = 2, // truncated to a whole number, not clamped
    kLog = 3,
    kLogOffset1 = 4,
    kLogOffset15 = 5,
    kSquareRoot = 6,
    kCubeRoot = 7,
    kDecibel = 8,
};

class ParamTable
{
public:
    static constexpr int32_t kSlotCount = 56;

    // Builds the fixed contents; read-only afterwards, so any thread may convert through it.
    ParamTable();

    float toNormalized (int32_t slot, float plain) const;
    float toPlain (int32_t slot, float normalized) const;
    float toNormalizedAt (int32_t slot, const float* values) const
    {
        return toNormalized (slot, values[slot]);
    }
    float toPlainAt (int32_t slot, const float* values) const
    {
        return toPlain (slot, values[slot]);
    }

    void setEntry (int32_t slot, float defaultValue, float minimum, float maximum, CurveKind kind);

    const float* getDefaults() const { return defaults; }
    float getDefault (int32_t slot) const { return inRange (slot) ? defaults[slot] : 0.f; }
    float getMinimum (int32_t slot) const { return inRange (slot) ? minimums[slot] : 0.f; }
    float getMaximum (int32_t slot) const { return inRange (slot) ? maximums[slot] : 0.f; }
    CurveKind getKind (int32_t slot) const
    {
        return inRange (slot) ? kinds[slot] : CurveKind::kLinear;
    }

private:
    static bool inRange (int32_t slot) { return slot >= 0 && slot < kSlotCount; }
    float logOffsetToNormalized (int32_t slot, float plain, float offset) const;
    float logOffsetToPlain (int32_t slot, float normalized, float offset) const;

    float defaults[kSlotCount]{};
    float minimums[kSlotCount]{};
    float maximums[kSlotCount]{};
    CurveKind kinds[kSlotCount]{};
};
