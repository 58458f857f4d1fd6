// Two channels of a second-order section at once: a pair of doubles that takes, lane by lane,
// exactly the operations of the scalar section in the same order, so either lane gives the bits
// that a scalar run gives. Packed SSE2 on x86-64 (part of its baseline); a plain pair elsewhere.
#pragma once

#include "BiquadCoefficients.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <emmintrin.h>
#define KLARVINE_PAIR_SSE2 1
#else
#define KLARVINE_PAIR_SSE2 0
#endif

namespace Dsp
{

struct DoublePair
{
#if KLARVINE_PAIR_SSE2
    __m128d v;
#else
    double v[2];
#endif
};

#if KLARVINE_PAIR_SSE2
inline DoublePair pairOf (double both)
{
    return {_mm_set1_pd (both)};
}
inline DoublePair loadPair (const double* p)
{
    return {_mm_loadu_pd (p)};
}
inline void storePair (double* p, DoublePair a)
{
    _mm_storeu_pd (p, a.v);
}
// p[0] and p[1] widened.
inline DoublePair widenPair (const float* p)
{
    return {
        _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))))};
}
// a and b widened into the two lanes.
inline DoublePair widenPair (float a, float b)
{
    return {_mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)))};
}
// Both lanes rounded to float into p[0] and p[1].
inline void narrowPair (float* p, DoublePair a)
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (_mm_cvtpd_ps (a.v)));
}
// Both lanes rounded to float into a and b.
inline void narrowPair (float& a, float& b, DoublePair v)
{
    const __m128 f = _mm_cvtpd_ps (v.v);
    _mm_store_ss (&a, f);
    _mm_store_ss (&b, _mm_shuffle_ps (f, f, 1));
}
// Both lanes rounded to float and widened again.
inline DoublePair roundToFloat (DoublePair a)
{
    return {_mm_cvtps_pd (_mm_cvtpd_ps (a.v))};
}
inline DoublePair operator+ (DoublePair a, DoublePair b)
{
    return {_mm_add_pd (a.v, b.v)};
}
inline DoublePair operator- (DoublePair a, DoublePair b)
{
    return {_mm_sub_pd (a.v, b.v)};
}
inline DoublePair operator* (DoublePair a, DoublePair b)
{
    return {_mm_mul_pd (a.v, b.v)};
}
#else
inline DoublePair pairOf (double both)
{
    return {{both, both}};
}
inline DoublePair loadPair (const double* p)
{
    return {{p[0], p[1]}};
}
inline void storePair (double* p, DoublePair a)
{
    p[0] = a.v[0];
    p[1] = a.v[1];
}
inline DoublePair widenPair (const float* p)
{
    return {{static_cast<double> (p[0]), static_cast<double> (p[1])}};
}
inline DoublePair widenPair (float a, float b)
{
    return {{static_cast<double> (a), static_cast<double> (b)}};
}
inline void narrowPair (float* p, DoublePair a)
{
    p[0] = static_cast<float> (a.v[0]);
    p[1] = static_cast<float> (a.v[1]);
}
inline void narrowPair (float& a, float& b, DoublePair v)
{
    a = static_cast<float> (v.v[0]);
    b = static_cast<float> (v.v[1]);
}
inline DoublePair roundToFloat (DoublePair a)
{
    // Through memory: GCC 12's SLP vectorizer drops a double-float-double round trip done on two
    // neighbouring doubles at -O2, which would skip the rounding.
    volatile float rounded[2] = {static_cast<float> (a.v[0]), static_cast<float> (a.v[1])};
    return {{static_cast<double> (rounded[0]), static_cast<double> (rounded[1])}};
}
inline DoublePair operator+ (DoublePair a, DoublePair b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1]}};
}
inline DoublePair operator- (DoublePair a, DoublePair b)
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1]}};
}
inline DoublePair operator* (DoublePair a, DoublePair b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1]}};
}
#endif

// One coefficient set with every coefficient in both lanes.
struct PairedCoefficients
{
    DoublePair b0, b1, b2, a1, a2;
};

inline PairedCoefficients pairCoefficients (const BiquadCoefficients& c)
{
    return {pairOf (c.b0), pairOf (c.b1), pairOf (c.b2), pairOf (c.a1), pairOf (c.a2)};
}

// The memory of one section for two channels: s1 of both lanes, then s2 of both lanes.
constexpr int kPairStateSize = 4;

// The scalar section of BiquadCoefficients.h on both lanes, for a section whose b2 equals b0 (a
// symmetric numerator, as every Butterworth low-pass and high-pass section has): b2 x is then b0 x,
// the same product, so it is formed once. s points at the section's four values.
inline DoublePair runSymmetricSectionPair (const PairedCoefficients& c, DoublePair x, double* s)
{
    const DoublePair s1 = loadPair (s);
    const DoublePair s2 = loadPair (s + 2);
    const DoublePair b0x = c.b0 * x;
    const DoublePair y = b0x + s1;
    storePair (s, (c.b1 * x - c.a1 * y) + s2);
    storePair (s + 2, b0x - c.a2 * y);
    return y;
}

} // namespace Dsp
