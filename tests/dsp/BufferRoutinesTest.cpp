// The three rules of the buffer routines: zero-filled, release clears, realloc forgets.
#include "BufferRoutines.h"

#include <gtest/gtest.h>

using namespace Dsp::BufferRoutines;

TEST (BufferRoutines, NewBuffersAreZeroFilledAtEveryRank)
{
    // Each rank is read back over its full extent (17 values, 3 by 5, and 4 by 2 by 2) before
    // anything is written to it.
    float* one = allocZeroed<float> (17);
    float** two = alloc2D<float> (3, 5);
    double*** three = alloc3D<double> (4, 2, 2);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (one[i], 0.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ (two[r][c], 0.0f);
    for (int o = 0; o < 4; ++o)
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ (three[o][m][i], 0.0);
    // The release calls also set their argument to nullptr, which the three checks below rely on.
    // The 2D and 3D forms take the outer counts that were used at allocation.
    freeAndClear (one);
    free2D (two, 3);
    free3D (three, 4, 2);
    EXPECT_EQ (one, nullptr);
    EXPECT_EQ (two, nullptr);
    EXPECT_EQ (three, nullptr);
}

TEST (BufferRoutines, ReleasingAnAbsentOrReleasedBufferDoesNothing)
{
    int32_t* none = nullptr;
    // Releasing nullptr is accepted at every rank, even with counts that would describe a real
    // buffer.
    freeAndClear (none);
    float** rows = nullptr;
    free2D (rows, 4);
    double*** cube = nullptr;
    free3D (cube, 4, 2);
    EXPECT_EQ (none, nullptr);

    bool* flags = allocZeroed<bool> (2);
    freeAndClear (flags);
    freeAndClear (flags); // second release is a no-op
    EXPECT_EQ (flags, nullptr);
}

TEST (BufferRoutines, ReallocToTheSameCountForgetsTheOldValues)
{
    int32_t* counts = allocZeroed<int32_t> (4);
    for (int i = 0; i < 4; ++i)
        counts[i] = 7 + i;
    // Reallocating to the same count still returns zeros, not the values 7 to 10 written above.
    reallocZeroed (counts, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (counts[i], 0);
    freeAndClear (counts);
}

TEST (BufferRoutines, EmptyAndNegativeCountsGiveValidEmptyBuffers)
{
    // A zero row count still gives a non-null pointer, which is released with a count of 0.
    float** noRows = alloc2D<float> (0, 8);
    ASSERT_NE (noRows, nullptr);
    free2D (noRows, 0);
    EXPECT_EQ (noRows, nullptr);

    // Negative counts are accepted and also give non-null buffers. The rows from alloc2D (-1, -1)
    // are released as zero rows.
    float* negative = allocZeroed<float> (-3);
    ASSERT_NE (negative, nullptr);
    freeAndClear (negative);
    float** negativeRows = alloc2D<float> (-1, -1);
    ASSERT_NE (negativeRows, nullptr);
    free2D (negativeRows, 0);
}
