// Butterworth section design by the bilinear transform with prewarping.
#include "BiquadCoefficients.h"

#include <cmath>

namespace Dsp
{

namespace
{
using Complex = std::complex<double>;

// The plain quotient without the library's rescaling, so every caller gets the same bits.
Complex divide (Complex n, Complex d)
{
    // Forms n times the conjugate of d over the squared magnitude |d|^2, with no rescaling step.
    const double den = d.real() * d.real() + d.imag() * d.imag();
    return {(n.real() * d.real() + n.imag() * d.imag()) / den,
            (n.imag() * d.real() - n.real() * d.imag()) / den};
}

Complex multiply (Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Expands (1 - z0/z)(1 - z1/z): a1 is -(z0 + z1) and a2 is z0 z1, both real for a conjugate pair,
// so only real parts are kept.
void fromPoles (Complex z0, Complex z1, BiquadCoefficients& out)
{
    out.a0 = 1.0;
    out.a1 = -(z0 + z1).real();
    out.a2 = multiply (z0, z1).real();
}
} // namespace

ButterworthPoles makeButterworthPoles()
{
    return {std::exp (Complex (0.0, 2.356194490192345)),
            std::exp (Complex (0.0, 3.9269908169872414))};
}

void designLowPassSection (double warped, const ButterworthPoles& poles, BiquadCoefficients& out)
{
    // Each prototype pole is scaled by K, then mapped by the bilinear rule z = (1 + s) / (1 - s).
    const Complex kp0 = warped * poles.p0;
    const Complex kp1 = warped * poles.p1;
    const Complex z0 = divide (1.0 + kp0, 1.0 - kp0);
    const Complex z1 = divide (1.0 + kp1, 1.0 - kp1);
    // With K = 1 the product is 2 + sqrt 2, so gain is about 0.293; numerator gain (1, 2, 1) puts
    // a double zero at z = -1.
    const Complex gain = divide (Complex (warped * warped), multiply (1.0 - kp0, 1.0 - kp1));
    out.b0 = gain.real();
    out.b1 = (2.0 * gain).real();
    out.b2 = gain.real();
    fromPoles (z0, z1, out);
}

void designHighPassSection (double warped, const ButterworthPoles& poles, BiquadCoefficients& out)
{
    // Swapping s for 1/s turns each pole p into K / p; numerator (1, -2, 1) puts the double zero
    // at z = 1.
    const Complex kp0 = divide (Complex (warped), poles.p0);
    const Complex kp1 = divide (Complex (warped), poles.p1);
    const Complex z0 = divide (1.0 + kp0, 1.0 - kp0);
    const Complex z1 = divide (1.0 + kp1, 1.0 - kp1);
    const Complex gain = divide (Complex (1.0), multiply (1.0 - kp0, 1.0 - kp1));
    out.b0 = gain.real();
    out.b1 = (-2.0 * gain).real();
    out.b2 = gain.real();
    fromPoles (z0, z1, out);
}

} // namespace Dsp
