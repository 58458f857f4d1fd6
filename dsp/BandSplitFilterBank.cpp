// Band-split filter bank: design, memory and the ladder for each number of crossovers in use.
#include "BandSplitFilterBank.h"

#include "BufferRoutines.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.141592653589793;
// Memory per pair of channels; channel c lives in pair c / 2, lane c % 2.
constexpr int32_t kStatesPerPair = BandSplitFilterBank::kSections * kPairStateSize;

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
    : stages (&runStages<0>), pairStages (&runPairStages<0>), poles (makeButterworthPoles())
{
    setSampleRate (44100.0);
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

double BandSplitFilterBank::getSectionState (int32_t channel, int32_t section, int32_t which) const
{
    if (sectionStates == nullptr || channel < 0 || channel >= channelCount || section < 0 ||
        section >= kSections || which < 0 || which > 1)
        return 0.0;
    return sectionStates[channel / 2 * kStatesPerPair + section * kPairStateSize + which * 2 +
                         channel % 2];
}

void BandSplitFilterBank::selectStages()
{
    // Without memory (no channels yet, or a failed allocation) only the gain is applied.
    if (sectionStates == nullptr)
    {
        stages = &runStages<0>;
        pairStages = &runPairStages<0>;
        return;
    }
    static constexpr StageFunction byCount[kCrossovers + 1] = {
        &runStages<0>, &runStages<1>, &runStages<2>, &runStages<3>, &runStages<4>, &runStages<5>,
    };
    static constexpr PairStageFunction pairsByCount[kCrossovers + 1] = {
        &runPairStages<0>, &runPairStages<1>, &runPairStages<2>,
        &runPairStages<3>, &runPairStages<4>, &runPairStages<5>,
    };
    stages = byCount[activeCrossovers];
    pairStages = pairsByCount[activeCrossovers];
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
        DoublePair low = runSectionPair (lp0, runSectionPair (lp0, g * in, s), s + 4);
        DoublePair high = runSectionPair (hp0, runSectionPair (hp0, in, s + 8), s + 12);
        DoublePair y = g * high + low;
        for (int32_t k = 1; k < Crossovers; ++k)
        {
            double* t = s + k * kSectionsPerCrossover * kPairStateSize;
            const PairedCoefficients& lp = bank.pairedLowPass[k];
            const PairedCoefficients& hp = bank.pairedHighPass[k];
            low = runSectionPair (lp, runSectionPair (lp, y, t), t + 4);
            high = runSectionPair (hp, runSectionPair (hp, low + high, t + 8), t + 12);
            y = g * high + low;
        }
        narrowPair (out, y);
    }
}
