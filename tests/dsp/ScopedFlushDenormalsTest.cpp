// The denormal guard: flushes inside its scope, nests, and leaves the FPU control state as it found
// it.
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Dsp;

namespace
{
// volatile keeps the compiler from folding the arithmetic at build time.
float product (float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

constexpr float kDenormal = FLT_MIN / 4.0f;
} // namespace

TEST (ScopedFlushDenormals, FlushesInsideTheScopeAndRestoresAfter)
{
    if (!ScopedFlushDenormals::kEffective)
        GTEST_SKIP() << "no denormal control on this target";
#if KLARVINE_HAS_MXCSR
    ASSERT_NE (product (kDenormal, 1.0f), 0.0f) << "denormals must be live outside the guard";
    const unsigned before = _mm_getcsr(); // after the denormal operation has raised its sticky flag
    {
        ScopedFlushDenormals outer;
        EXPECT_EQ (product (kDenormal, 1.0f), 0.0f);         // a denormal input reads as zero
        EXPECT_EQ (product (FLT_MIN, 0.25f), 0.0f);          // a denormal result is flushed
        EXPECT_EQ (product (FLT_MIN, 2.0f), 2.0f * FLT_MIN); // normal numbers are untouched
        {
            ScopedFlushDenormals inner;
            EXPECT_EQ (product (kDenormal, 1.0f), 0.0f);
        }
        EXPECT_EQ (product (kDenormal, 1.0f), 0.0f); // the inner guard restored the outer's state
    }
    EXPECT_EQ (_mm_getcsr(), before);
    EXPECT_EQ (product (FLT_MIN, 0.25f), kDenormal);
#endif
}
