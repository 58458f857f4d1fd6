// Flush-to-zero and denormals-are-zero for the life of a scope; the previous FPU control state
// returns after.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define KLARVINE_HAS_MXCSR 1
#else
#define KLARVINE_HAS_MXCSR 0
#endif

namespace Dsp
{

class ScopedFlushDenormals
{
public:
    // Whether this build can change the denormal handling at all (x86-64 SSE); elsewhere the guard
    // does nothing.
    static constexpr bool kEffective = KLARVINE_HAS_MXCSR != 0;

#if KLARVINE_HAS_MXCSR
    ScopedFlushDenormals() : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedFlushDenormals()
    {
        _mm_setcsr (saved);
    }
#else
    ScopedFlushDenormals() = default;
    ~ScopedFlushDenormals() = default;
#endif

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if KLARVINE_HAS_MXCSR
    static constexpr uint32_t kFlushToZero = 0x8000;      // MXCSR bit 15
    static constexpr uint32_t kDenormalsAreZero = 0x0040; // MXCSR bit 6
    uint32_t saved;
#endif
};

} // namespace Dsp
