// Textbook references for the filter tests: the closed-form Butterworth section, a biquad's
// response in double, a deterministic noise source and the amplitude of a sine fitted by least
// squares.
#pragma once

#include "BiquadCoefficients.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace DspTest
{
constexpr double kPi = 3.14159265358979323846;

struct Section
{
    double b0, b1, b2, a1, a2;
};

// Bilinear transform of the second-order Butterworth prototype in closed form, D = 1 + sqrt2 K +
// K^2.
inline Section butterworth (double hz, double fs, bool highPass)
{
    const double k = std::tan (kPi * hz / fs);
    const double d = 1.0 + std::sqrt (2.0) * k + k * k;
    const double a1 = 2.0 * (k * k - 1.0) / d;
    const double a2 = (1.0 - std::sqrt (2.0) * k + k * k) / d;
    if (highPass)
        return {1.0 / d, -2.0 / d, 1.0 / d, a1, a2};
    return {k * k / d, 2.0 * k * k / d, k * k / d, a1, a2};
}

inline Section asSection (const Dsp::BiquadCoefficients& c)
{
    return {c.b0, c.b1, c.b2, c.a1, c.a2};
}

inline std::complex<double> response (const Section& s, double hz, double fs)
{
    const std::complex<double> zi = std::polar (1.0, -2.0 * kPi * hz / fs); // z^-1
    return (s.b0 + s.b1 * zi + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Deterministic white noise in [-1, 1).
class Noise
{
public:
    explicit Noise (uint32_t seed) : state (seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<double> (state >> 8) / 8388608.0 - 1.0);
    }

private:
    uint32_t state;
};

// Amplitude of the sine at hz in y[from..], fitted with a sine and a cosine term (exact for a pure
// tone).
inline double fittedAmplitude (const std::vector<float>& y, std::size_t from, double hz, double fs)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (std::size_t n = from; n < y.size(); ++n)
    {
        const double w = 2.0 * kPi * hz * static_cast<double> (n) / fs;
        const double s = std::sin (w);
        const double c = std::cos (w);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot (a, b);
}

// Bit-for-bit equality, which tells -0 from 0 and compares NaNs too.
template <typename T> bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Run lengths in frames for checks of a fast path against a plain one: empty, single, odd, even
// and long runs, so that state carried from one run into the next is exercised at every length.
// Whole: the same frames in one run.
inline std::vector<int> runLengths (bool chunked)
{
    const std::vector<int> lengths = {0, 1, 2, 3, 17, 0, 64, 1, 511, 2000};
    if (chunked)
        return lengths;
    int total = 0;
    for (int length : lengths)
        total += length;
    return {total};
}

inline std::vector<float> sine (double hz, double fs, std::size_t length)
{
    std::vector<float> x (length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = static_cast<float> (std::sin (2.0 * kPi * hz * static_cast<double> (n) / fs));
    return x;
}
} // namespace DspTest
