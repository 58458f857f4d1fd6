// Atomic element access to the float and int32 arrays that the processor's audio thread and the
// controller's UI thread share through the meter block's addresses. Relaxed: each element is one
// value of its own, and no other data is ordered by it.
#pragma once

#include <atomic>
#include <cstdint>

namespace SharedValues
{

inline float load (const float* value)
{
    return std::atomic_ref<float> (*const_cast<float*> (value)).load (std::memory_order_relaxed);
}

inline void store (float* value, float newValue)
{
    std::atomic_ref<float> (*value).store (newValue, std::memory_order_relaxed);
}

inline float exchange (float* value, float newValue)
{
    return std::atomic_ref<float> (*value).exchange (newValue, std::memory_order_relaxed);
}

inline int32_t load (const int32_t* value)
{
    return std::atomic_ref<int32_t> (*const_cast<int32_t*> (value))
        .load (std::memory_order_relaxed);
}

inline void store (int32_t* value, int32_t newValue)
{
    std::atomic_ref<int32_t> (*value).store (newValue, std::memory_order_relaxed);
}

inline void copy (float* to, const float* from, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        store (to + i, load (from + i));
}

} // namespace SharedValues
