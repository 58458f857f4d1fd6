// The shared Butterworth section: design against the closed form, response at the cutoff, the
// TDF-II step.
#include "BiquadCoefficients.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Dsp;
using namespace DspTest;

namespace
{
struct DesignCase
{
    double hz;
    double fs;
};

// Low, mid and near-Nyquist cutoffs, where the prewarping matters most.
const DesignCase kDesignCases[] = {
    {9.9, 44100.0},     {100.0, 44100.0},   {1000.0, 48000.0}, {6394.92790638715, 96000.0},
    {15000.0, 32000.0}, {10804.5, 22050.0},
};

void expectCloseRelative (double actual, double expected, double relative)
{
    EXPECT_NEAR (actual, expected, relative * std::fabs (expected) + 1e-300)
        << "expected " << expected;
}
} // namespace

TEST (BiquadCoefficients, DesignsMatchTheClosedFormAndAreThreeDbDownAtTheCutoff)
{
    const ButterworthPoles poles = makeButterworthPoles();
    for (const DesignCase& dc : kDesignCases)
    {
        SCOPED_TRACE (testing::Message() << dc.hz << " Hz at " << dc.fs << " Hz");
        const double warped = std::tan (kPi * dc.hz / dc.fs);
        for (bool highPass : {false, true})
        {
            BiquadCoefficients c;
            if (highPass)
                designHighPassSection (warped, poles, c);
            else
                designLowPassSection (warped, poles, c);
            const Section ref = butterworth (dc.hz, dc.fs, highPass);
            // Complex and closed-form evaluation round differently in the last bits.
            expectCloseRelative (c.b0, ref.b0, 1e-12);
            expectCloseRelative (c.b1, ref.b1, 1e-12);
            expectCloseRelative (c.b2, ref.b2, 1e-12);
            expectCloseRelative (c.a1, ref.a1, 1e-12);
            expectCloseRelative (c.a2, ref.a2, 1e-12);
            EXPECT_EQ (c.a0, 1.0);
            EXPECT_NEAR (std::abs (response (asSection (c), dc.hz, dc.fs)), std::sqrt (0.5), 1e-9);
            // Unity at the passband edge: 0 Hz for the low-pass, Nyquist for the high-pass.
            EXPECT_NEAR (std::abs (response (asSection (c), highPass ? dc.fs / 2 : 0.0, dc.fs)),
                         1.0, 1e-9);
        }
    }
}

TEST (BiquadCoefficients, SectionStepEqualsTheDirectFormDifferenceEquation)
{
    BiquadCoefficients c;
    designLowPassSection (std::tan (kPi * 440.0 / 44100.0), makeButterworthPoles(), c);
    Noise noise (7);
    double s1 = 0.0, s2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        const double x = noise.next();
        const double y = runSection (c, x, s1, s2);
        const double ref = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        ASSERT_NEAR (y, ref, 1e-12) << "sample " << n;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = ref;
    }
}
