// Two crossovers of the band-split ladder per AVX register: crossover 2g in the low half and 2g + 1
// in the high half of group g. A crossover takes, at each step, what the one below handed on at the
// step before, so one group reads the high half of the group below and the low half of its own.
// Only additions, subtractions and multiplications, lane by lane in the pair code's order, without
// contraction: each lane gives the bits that the pair code gives.
#include "BandSplitWide.h"

#if KLARVINE_PAIR_SSE2
#include <immintrin.h>
#endif

namespace Dsp
{

#if KLARVINE_PAIR_SSE2

bool bandSplitWideAvailable()
{
    // The check for AVX includes the system's support for saving the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}

namespace
{
constexpr int32_t kSectionsPerCrossover = 4; // low-pass twice, high-pass twice
constexpr int32_t kStatesPerCrossover = kSectionsPerCrossover * kPairStateSize;

struct WideCoefficients
{
    __m256d b0, b1, a1, a2;
};

struct WideState
{
    __m256d s1, s2;
};

__attribute__ ((target ("avx"), always_inline)) inline __m256d join (__m128d low, __m128d high)
{
    return _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1);
}

__attribute__ ((target ("avx"), always_inline)) inline __m256d
runWideSection (const WideCoefficients& c, __m256d x, WideState& s)
{
    const __m256d b0x = _mm256_mul_pd (c.b0, x);
    const __m256d y = _mm256_add_pd (b0x, s.s1);
    s.s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (c.b1, x), _mm256_mul_pd (c.a1, y)), s.s2);
    s.s2 = _mm256_sub_pd (b0x, _mm256_mul_pd (c.a2, y));
    return y;
}

template <int32_t Crossovers, bool Single>
__attribute__ ((target ("avx"))) void wideSteps (const BandSplitWideBlock& block, int32_t from,
                                                 int32_t to)
{
    constexpr int32_t kGroups = (Crossovers + 1) / 2;
    // The high half of a last group without a second crossover runs on zeros and is never kept.
    const __m128d none = _mm_setzero_pd();
    WideCoefficients coefficients[kGroups][kSectionsPerCrossover];
    WideState states[kGroups][kSectionsPerCrossover];
    __m256d handedY[kGroups], handedHigh[kGroups], handedGain[kGroups];
    for (int32_t g = 0; g < kGroups; ++g)
    {
        const int32_t k0 = 2 * g;
        const int32_t k1 = 2 * g + 1;
        const bool pair = k1 < Crossovers;
        for (int32_t m = 0; m < kSectionsPerCrossover; ++m)
        {
            const PairedCoefficients* side = m < 2 ? block.lowPass : block.highPass;
            const PairedCoefficients& c0 = side[k0];
            const PairedCoefficients* c1 = pair ? &side[k1] : nullptr;
            coefficients[g][m] = {
                join (c0.b0.v, c1 ? c1->b0.v : none), join (c0.b1.v, c1 ? c1->b1.v : none),
                join (c0.a1.v, c1 ? c1->a1.v : none), join (c0.a2.v, c1 ? c1->a2.v : none)};
            const double* u0 = block.states + k0 * kStatesPerCrossover + m * kPairStateSize;
            const double* u1 = block.states + k1 * kStatesPerCrossover + m * kPairStateSize;
            states[g][m] = {join (_mm_loadu_pd (u0), pair ? _mm_loadu_pd (u1) : none),
                            join (_mm_loadu_pd (u0 + 2), pair ? _mm_loadu_pd (u1 + 2) : none)};
        }
        const BandSplitHanded& h = *block.handed;
        handedY[g] = join (h.y[k0].v, pair ? h.y[k1].v : none);
        handedHigh[g] = join (h.high[k0].v, pair ? h.high[k1].v : none);
        handedGain[g] = join (h.gain[k0].v, pair ? h.gain[k1].v : none);
    }

    for (int32_t j = from; j < to; ++j)
    {
        // Crossover 0 takes frame j: the gained input into its low-pass, the input itself into its
        // high-pass, in the lanes of a crossover "below" it.
        const __m128d in =
            Single ? widenPair (block.x0[j], 0.0f).v : widenPair (block.x0[j], block.x1[j]).v;
        const __m128d gain =
            Single ? widenPair (block.g0[j], 0.0f).v : widenPair (block.g0[j], block.g1[j]).v;
        const __m256d belowY = join (none, _mm_mul_pd (gain, in));
        const __m256d belowHigh = join (none, in);
        const __m256d belowGain = join (none, gain);
        // Later groups first: each reads what the group below held before this step.
#pragma GCC unroll 4
        for (int32_t g = kGroups - 1; g >= 0; --g)
        {
            const __m256d y =
                _mm256_permute2f128_pd (g > 0 ? handedY[g - 1] : belowY, handedY[g], 0x21);
            const __m256d high =
                _mm256_permute2f128_pd (g > 0 ? handedHigh[g - 1] : belowHigh, handedHigh[g], 0x21);
            const __m256d gains =
                _mm256_permute2f128_pd (g > 0 ? handedGain[g - 1] : belowGain, handedGain[g], 0x21);
            WideState* s = states[g];
            const WideCoefficients* c = coefficients[g];
            const __m256d low = runWideSection (c[1], runWideSection (c[0], y, s[0]), s[1]);
            __m256d highIn = _mm256_add_pd (low, high);
            if (g == 0)
                highIn = _mm256_blend_pd (highIn, high, 0x3); // crossover 0: the input itself
            const __m256d highOut =
                runWideSection (c[3], runWideSection (c[2], highIn, s[2]), s[3]);
            handedY[g] = _mm256_add_pd (_mm256_mul_pd (gains, highOut), low);
            handedHigh[g] = highOut;
            handedGain[g] = gains;
        }
        // The last crossover's output is frame j - (Crossovers - 1).
        const __m128d out = (Crossovers - 1) % 2 == 0
                                ? _mm256_castpd256_pd128 (handedY[kGroups - 1])
                                : _mm256_extractf128_pd (handedY[kGroups - 1], 1);
        const int32_t t = j - (Crossovers - 1);
        float unused = 0.0f;
        narrowPair (block.y0[t], Single ? unused : block.y1[t], DoublePair{out});
    }

    BandSplitHanded& h = *block.handed;
    for (int32_t g = 0; g < kGroups; ++g)
    {
        const int32_t k0 = 2 * g;
        const int32_t k1 = 2 * g + 1;
        const bool pair = k1 < Crossovers;
        for (int32_t m = 0; m < kSectionsPerCrossover; ++m)
        {
            double* u0 = block.states + k0 * kStatesPerCrossover + m * kPairStateSize;
            double* u1 = block.states + k1 * kStatesPerCrossover + m * kPairStateSize;
            _mm_storeu_pd (u0, _mm256_castpd256_pd128 (states[g][m].s1));
            _mm_storeu_pd (u0 + 2, _mm256_castpd256_pd128 (states[g][m].s2));
            if (pair)
            {
                _mm_storeu_pd (u1, _mm256_extractf128_pd (states[g][m].s1, 1));
                _mm_storeu_pd (u1 + 2, _mm256_extractf128_pd (states[g][m].s2, 1));
            }
        }
        h.y[k0].v = _mm256_castpd256_pd128 (handedY[g]);
        h.high[k0].v = _mm256_castpd256_pd128 (handedHigh[g]);
        h.gain[k0].v = _mm256_castpd256_pd128 (handedGain[g]);
        if (pair)
        {
            h.y[k1].v = _mm256_extractf128_pd (handedY[g], 1);
            h.high[k1].v = _mm256_extractf128_pd (handedHigh[g], 1);
            h.gain[k1].v = _mm256_extractf128_pd (handedGain[g], 1);
        }
    }
}

} // namespace

template <int32_t Crossovers, bool Single>
void runBandSplitWideSteps (const BandSplitWideBlock& block, int32_t from, int32_t to)
{
    wideSteps<Crossovers, Single> (block, from, to);
}

#else

bool bandSplitWideAvailable()
{
    return false;
}

template <int32_t Crossovers, bool Single>
void runBandSplitWideSteps (const BandSplitWideBlock&, int32_t, int32_t)
{
}

#endif

template void runBandSplitWideSteps<1, false> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<1, true> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<2, false> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<2, true> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<3, false> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<3, true> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<4, false> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<4, true> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<5, false> (const BandSplitWideBlock&, int32_t, int32_t);
template void runBandSplitWideSteps<5, true> (const BandSplitWideBlock&, int32_t, int32_t);

} // namespace Dsp
