// One second-order section's coefficients, its Butterworth design and its transposed direct form II
// step.
#pragma once

#include <complex>

namespace Dsp
{

// b0, b1, b2, a0, a1, a2 in this order; a0 is always 1 and is never read.
struct BiquadCoefficients
{
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// The analogue second-order Butterworth prototype's poles on the unit circle, e^(j3pi/4) and
// e^(j5pi/4).
struct ButterworthPoles
{
    std::complex<double> p0;
    std::complex<double> p1;
};

ButterworthPoles makeButterworthPoles();

// Bilinear transform of the prototype at the prewarped frequency K = tan(pi f / fs).
void designLowPassSection (double warped, const ButterworthPoles& poles, BiquadCoefficients& out);
void designHighPassSection (double warped, const ButterworthPoles& poles, BiquadCoefficients& out);

// One sample through one section with its state pair (s1, s2).
inline double runSection (const BiquadCoefficients& c, double x, double& s1, double& s2)
{
    const double y = c.b0 * x + s1;
    s1 = (c.b1 * x - c.a1 * y) + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}

} // namespace Dsp
