// Zero-filled heap arrays of one, two and three dimensions, and the routines that release them.
//
// Three rules the owners rely on: a new buffer is zero-filled; releasing clears the owner's
// pointer, so releasing an absent buffer does nothing; reallocating never keeps old contents.
// Counts below 0 count as 0. Allocation does not throw: a failed one yields null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Dsp
{

namespace BufferRoutines
{
namespace detail
{
inline int32_t nonNegative (int32_t count)
{
    return count < 0 ? 0 : count;
}
} // namespace detail

template <typename T> T* allocZeroed (int32_t count)
{
    return new (std::nothrow) T[static_cast<std::size_t> (detail::nonNegative (count))]();
}

template <typename T> void freeAndClear (T*& buffer)
{
    if (buffer == nullptr)
        return;
    delete[] buffer;
    buffer = nullptr;
}

template <typename T> void reallocZeroed (T*& buffer, int32_t count)
{
    freeAndClear (buffer);
    buffer = allocZeroed<T> (count);
}

// Every row pointer is set; only the rows are zero-filled.
template <typename T> T** alloc2D (int32_t rows, int32_t columns)
{
    rows = detail::nonNegative (rows);
    T** outer = new (std::nothrow) T*[static_cast<std::size_t> (rows)]();
    if (outer == nullptr)
        return nullptr;
    for (int32_t r = 0; r < rows; ++r)
        outer[r] = allocZeroed<T> (columns);
    return outer;
}

template <typename T> void free2D (T**& buffer, int32_t rows)
{
    if (buffer == nullptr)
        return;
    for (int32_t r = 0; r < rows; ++r)
        delete[] buffer[r];
    delete[] buffer;
    buffer = nullptr;
}

// Outer arrays of middle arrays of zero-filled inner arrays.
template <typename T> T*** alloc3D (int32_t outer, int32_t middle, int32_t inner)
{
    outer = detail::nonNegative (outer);
    T*** top = new (std::nothrow) T**[static_cast<std::size_t> (outer)]();
    if (top == nullptr)
        return nullptr;
    for (int32_t o = 0; o < outer; ++o)
    {
        top[o] = new (std::nothrow) T*[static_cast<std::size_t> (detail::nonNegative (middle))]();
        if (top[o] == nullptr)
            continue;
        for (int32_t m = 0; m < middle; ++m)
            top[o][m] = allocZeroed<T> (inner);
    }
    return top;
}

template <typename T> void free3D (T***& buffer, int32_t outer, int32_t middle)
{
    if (buffer == nullptr)
        return;
    for (int32_t o = 0; o < outer; ++o)
    {
        if (buffer[o] == nullptr)
            continue;
        for (int32_t m = 0; m < middle; ++m)
            delete[] buffer[o][m];
        delete[] buffer[o];
    }
    delete[] buffer;
    buffer = nullptr;
}

} // namespace BufferRoutines

} // namespace Dsp
