// Band-split filter bank: design, memory and the ladder for each number of crossovers in use.
#include "BandSplitFilterBank.h"

#include "BandSplitWide.h"
#include "BufferRoutines.h"

#include <cmath>
#include <cstring>

namespace Dsp
{

namespace
{
constexpr double kPi = 3.141592653589793;
// Memory per pair of channels; channel c lives in pair c / 2, lane c % 2.
constexpr int32_t kStatesPerPair = BandSplitFilterBank::kSections * kPairStateSize;

static_assert (BandSplitHanded::kMaxCrossovers == BandSplitFilterBank::kCrossovers);

int32_t stateCount (int32_t channels)
{
    return (channels + 1) / 2 * kStatesPerPair;
}
// A crossover this close to Nyquist (or above it) has no stable design; the ladder ends below it.
constexpr double kHighestCrossoverRatio = 0.45;
} // namespace

const double BandSplitFilterBank::crossoverFrequencies[kCrossovers] = {
    66.8433613814533, 209.05118043533, 653.803087370331, 2044.75514639445, 6394.92790638715,
};

BandSplitFilterBank::BandSplitFilterBank()
    : stages (&runStages<0>), pairStages (&runPairStages<0>), blockStages (&runBlockStages<0>),
      poles (makeButterworthPoles()), wide (bandSplitWideAvailable())
{
    setSampleRate (kDesignRate);
}

BandSplitFilterBank::~BandSplitFilterBank()
{
    BufferRoutines::freeAndClear (sectionStates);
}

void BandSplitFilterBank::setSampleRate (double fs)
{
    sampleRate = fs;
    design (crossoverFrequencies[0], crossoverFrequencies[1], crossoverFrequencies[2],
            crossoverFrequencies[3], crossoverFrequencies[4]);
}

void BandSplitFilterBank::setChannels (int32_t n)
{
    n = n < 0 ? 0 : n;
    if (sectionStates == nullptr || n != channelCount)
    {
        BufferRoutines::reallocZeroed (sectionStates, stateCount (n));
        channelCount = sectionStates != nullptr ? n : 0;
    }
    else
    {
        std::memset (sectionStates, 0, sizeof (double) * static_cast<std::size_t> (stateCount (n)));
    }
    selectStages();
}

void BandSplitFilterBank::design (double f0, double f1, double f2, double f3, double f4)
{
    const double frequencies[kCrossovers] = {f0, f1, f2, f3, f4};
    const double inverseRate = 1.0 / sampleRate;
    activeCrossovers = 0;
    for (int32_t k = 0; k < kCrossovers; ++k)
    {
        // The crossovers rise, so the ladder keeps a prefix of them.
        if (!(frequencies[k] < kHighestCrossoverRatio * sampleRate) || activeCrossovers != k)
        {
            warpedFrequencies[k] = 0.0;
            lowPass[k] = BiquadCoefficients{};
            highPass[k] = BiquadCoefficients{};
            continue;
        }
        const double warped = std::tan ((frequencies[k] * kPi) * inverseRate);
        warpedFrequencies[k] = std::complex<double> (warped, 0.0);
        designLowPassSection (warped, poles, lowPass[k]);
        designHighPassSection (warped, poles, highPass[k]);
        ++activeCrossovers;
    }
    for (int32_t k = 0; k < kCrossovers; ++k)
    {
        pairedLowPass[k] = pairCoefficients (lowPass[k]);
        pairedHighPass[k] = pairCoefficients (highPass[k]);
    }
    selectStages();
}

void BandSplitFilterBank::selectStages()
{
    // Without memory (no channels yet, or a failed allocation) only the gain is applied.
    if (sectionStates == nullptr)
    {
        stages = &runStages<0>;
        pairStages = &runPairStages<0>;
        blockStages = &runBlockStages<0>;
        return;
    }
    static constexpr StageFunction byCount[kCrossovers + 1] = {
        &runStages<0>, &runStages<1>, &runStages<2>, &runStages<3>, &runStages<4>, &runStages<5>,
    };
    static constexpr PairStageFunction pairsByCount[kCrossovers + 1] = {
        &runPairStages<0>, &runPairStages<1>, &runPairStages<2>,
        &runPairStages<3>, &runPairStages<4>, &runPairStages<5>,
    };
    static constexpr BlockStageFunction blocksByCount[kCrossovers + 1] = {
        &runBlockStages<0>, &runBlockStages<1>, &runBlockStages<2>,
        &runBlockStages<3>, &runBlockStages<4>, &runBlockStages<5>,
    };
    stages = byCount[activeCrossovers];
    pairStages = pairsByCount[activeCrossovers];
    blockStages = blocksByCount[activeCrossovers];
}

// Section k of a channel keeps s1 at s[k * 4] and s2 at s[k * 4 + 2], s pointing at its lane.
template <int32_t Crossovers>
void BandSplitFilterBank::runStages (BandSplitFilterBank& bank, float x, int32_t channel,
                                     float gain, float* out)
{
    const double g = static_cast<double> (gain);
    const double in = static_cast<double> (x);
    if constexpr (Crossovers == 0)
    {
        *out = static_cast<float> (g * in);
    }
    else
    {
        double* s = bank.sectionStates + channel / 2 * kStatesPerPair + channel % 2;
        const BiquadCoefficients& lp0 = bank.lowPass[0];
        const BiquadCoefficients& hp0 = bank.highPass[0];
        // Stage 0: the gain goes in ahead of the lowest low-pass; the high-pass takes the ungained
        // input.
        double low = runSection (lp0, runSection (lp0, g * in, s[0], s[2]), s[4], s[6]);
        double high = runSection (hp0, runSection (hp0, in, s[8], s[10]), s[12], s[14]);
        double y = g * high + low;
        for (int32_t k = 1; k < Crossovers; ++k)
        {
            double* t = s + k * kSectionsPerCrossover * kPairStateSize;
            const BiquadCoefficients& lp = bank.lowPass[k];
            const BiquadCoefficients& hp = bank.highPass[k];
            low = runSection (lp, runSection (lp, y, t[0], t[2]), t[4], t[6]);
            high = runSection (hp, runSection (hp, low + high, t[8], t[10]), t[12], t[14]);
            y = g * high + low;
        }
        *out = static_cast<float> (y);
    }
}

// The same ladder with both channels of a pair in the two lanes.
template <int32_t Crossovers>
void BandSplitFilterBank::runPairStages (BandSplitFilterBank& bank, int32_t first, const float* x,
                                         const float* gain, float* out)
{
    const DoublePair g = widenPair (gain);
    const DoublePair in = widenPair (x);
    if constexpr (Crossovers == 0)
    {
        narrowPair (out, g * in);
    }
    else
    {
        double* s = bank.sectionStates + first / 2 * kStatesPerPair;
        const PairedCoefficients& lp0 = bank.pairedLowPass[0];
        const PairedCoefficients& hp0 = bank.pairedHighPass[0];
        DoublePair low =
            runSymmetricSectionPair (lp0, runSymmetricSectionPair (lp0, g * in, s), s + 4);
        DoublePair high =
            runSymmetricSectionPair (hp0, runSymmetricSectionPair (hp0, in, s + 8), s + 12);
        DoublePair y = g * high + low;
        for (int32_t k = 1; k < Crossovers; ++k)
        {
            double* t = s + k * kSectionsPerCrossover * kPairStateSize;
            const PairedCoefficients& lp = bank.pairedLowPass[k];
            const PairedCoefficients& hp = bank.pairedHighPass[k];
            low = runSymmetricSectionPair (lp, runSymmetricSectionPair (lp, y, t), t + 4);
            high = runSymmetricSectionPair (hp, runSymmetricSectionPair (hp, low + high, t + 8),
                                            t + 12);
            y = g * high + low;
        }
        narrowPair (out, y);
    }
}

// Pairs of channels; an odd last channel runs alone in the first lane of its pair, with silence
// in the unused lane.
template <int32_t Crossovers>
void BandSplitFilterBank::runBlockStages (BandSplitFilterBank& bank, const float* const* x,
                                          const float* const* gain, float* const* out,
                                          int32_t channels, int32_t n)
{
    int32_t c = 0;
    for (; c + 1 < channels; c += 2)
        bank.runPairBlock<Crossovers, false> (c, x[c], x[c + 1], gain[c], gain[c + 1], out[c],
                                              out[c + 1], n);
    if (c < channels)
        bank.runPairBlock<Crossovers, true> (c, x[c], x[c], gain[c], gain[c], out[c], out[c], n);
}

// The stages of one frame depend only on earlier stages of that frame, so the block runs as a
// wavefront: at step j stage k takes frame j - k, and the stages of a step are independent of each
// other. Every section still sees its frames in order, with the same operations as a frame at a
// time.
template <int32_t Crossovers, bool Single>
void BandSplitFilterBank::runPairBlock (int32_t first, const float* x0, const float* x1,
                                        const float* g0, const float* g1, float* y0, float* y1,
                                        int32_t n)
{
    const auto input = [&] (int32_t t)
    { return Single ? widenPair (x0[t], 0.0f) : widenPair (x0[t], x1[t]); };
    const auto gainAt = [&] (int32_t t)
    { return Single ? widenPair (g0[t], 0.0f) : widenPair (g0[t], g1[t]); };
    const auto output = [&] (int32_t t, DoublePair y)
    {
        float unused = 0.0f;
        narrowPair (y0[t], Single ? unused : y1[t], y);
    };
    if constexpr (Crossovers == 0)
    {
        for (int32_t t = 0; t < n; ++t)
            output (t, gainAt (t) * input (t));
    }
    else
    {
        double* s = sectionStates + first / 2 * kStatesPerPair;
        BandSplitHanded handed;
        // The steps from first to last - 1, each stage on its frame if it has one.
        const auto steps = [&] (int32_t firstStep, int32_t lastStep)
        {
            for (int32_t j = firstStep; j < lastStep; ++j)
            {
                // Later stages first: each takes what the one below handed on at the step before.
                for (int32_t k = Crossovers - 1; k >= 0; --k)
                {
                    const int32_t t = j - k;
                    if (t < 0 || t >= n)
                        continue;
                    double* u = s + k * kSectionsPerCrossover * kPairStateSize;
                    const PairedCoefficients& lp = pairedLowPass[k];
                    const PairedCoefficients& hp = pairedHighPass[k];
                    DoublePair low, high, g;
                    if (k == 0)
                    {
                        g = gainAt (t);
                        const DoublePair in = input (t);
                        low = runSymmetricSectionPair (lp, runSymmetricSectionPair (lp, g * in, u),
                                                       u + 4);
                        high = runSymmetricSectionPair (hp, runSymmetricSectionPair (hp, in, u + 8),
                                                        u + 12);
                    }
                    else
                    {
                        g = handed.gain[k - 1];
                        low = runSymmetricSectionPair (
                            lp, runSymmetricSectionPair (lp, handed.y[k - 1], u), u + 4);
                        high = runSymmetricSectionPair (
                            hp, runSymmetricSectionPair (hp, low + handed.high[k - 1], u + 8),
                            u + 12);
                    }
                    handed.y[k] = g * high + low;
                    handed.high[k] = high;
                    handed.gain[k] = g;
                    if (k == Crossovers - 1)
                        output (t, handed.y[k]);
                }
            }
        };
        // The steps where every stage has a frame go two stages to a register where the processor
        // has the room.
        if (wide && n >= Crossovers)
        {
            steps (0, Crossovers - 1);
            const BandSplitWideBlock block{
                s, pairedLowPass, pairedHighPass, &handed, x0, x1, g0, g1, y0, y1};
            runBandSplitWideSteps<Crossovers, Single> (block, Crossovers - 1, n);
            steps (n, n + Crossovers - 1);
        }
        else
        {
            steps (0, n + Crossovers - 1);
        }
    }
}

} // namespace Dsp
