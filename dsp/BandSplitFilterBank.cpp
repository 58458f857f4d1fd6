// Band-split filter bank: design, memory and the ladder for each number of crossovers in use.
#include "BandSplitFilterBank.h"

#include "BufferRoutines.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int32_t kStatesPerChannel = BandSplitFilterBank::kSections * 2;
// A crossover this close to Nyquist (or above it) has no stable design; the ladder ends below it.
constexpr double kHighestCrossoverRatio = 0.45;
} // namespace

const double BandSplitFilterBank::crossoverFrequencies[kCrossovers] = {
    66.8433613814533, 209.05118043533, 653.803087370331, 2044.75514639445, 6394.92790638715,
};

BandSplitFilterBank::BandSplitFilterBank() : stages (&runStages<0>), poles (makeButterworthPoles())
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
        BufferRoutines::reallocZeroed (sectionStates, n * kStatesPerChannel);
        channelCount = sectionStates != nullptr ? n : 0;
    }
    else
    {
        std::memset (sectionStates, 0,
                     sizeof (double) * static_cast<std::size_t> (n * kStatesPerChannel));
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
    selectStages();
}

void BandSplitFilterBank::selectStages()
{
    // Without memory (no channels yet, or a failed allocation) only the gain is applied.
    if (sectionStates == nullptr)
    {
        stages = &runStages<0>;
        return;
    }
    static constexpr StageFunction byCount[kCrossovers + 1] = {
        &runStages<0>, &runStages<1>, &runStages<2>, &runStages<3>, &runStages<4>, &runStages<5>,
    };
    stages = byCount[activeCrossovers];
}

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
        double* s = bank.sectionStates + channel * kStatesPerChannel;
        const BiquadCoefficients& lp0 = bank.lowPass[0];
        const BiquadCoefficients& hp0 = bank.highPass[0];
        // Stage 0: the gain goes in ahead of the lowest low-pass; the high-pass takes the ungained
        // input.
        double low = runSection (lp0, runSection (lp0, g * in, s[0], s[1]), s[2], s[3]);
        double high = runSection (hp0, runSection (hp0, in, s[4], s[5]), s[6], s[7]);
        double y = g * high + low;
        for (int32_t k = 1; k < Crossovers; ++k)
        {
            double* t = s + k * kSectionsPerCrossover * 2;
            const BiquadCoefficients& lp = bank.lowPass[k];
            const BiquadCoefficients& hp = bank.highPass[k];
            low = runSection (lp, runSection (lp, y, t[0], t[1]), t[2], t[3]);
            high = runSection (hp, runSection (hp, low + high, t[4], t[5]), t[6], t[7]);
            y = g * high + low;
        }
        *out = static_cast<float> (y);
    }
}
