// White-box view of a BandSplitFilterBank for its unit tests: read access to its rate, its
// crossovers' coefficients and its memory.
#pragma once

#include "BandSplitFilterBank.h"
#include "BandSplitWide.h"

namespace Dsp
{

struct BandSplitFilterBankProbe
{
    const BandSplitFilterBank& bank;

    // The steady steps on the AVX kernel (where the processor has it) or on the pair code.
    static void setWide (BandSplitFilterBank& bank, bool wide)
    {
        bank.wide = wide && bandSplitWideAvailable();
    }

    double sampleRate() const { return bank.sampleRate; }
    // Crossovers in use: those below 0.45 times the sample rate.
    int32_t activeCrossovers() const { return bank.activeCrossovers; }
    const BiquadCoefficients& lowPass (int32_t k) const { return bank.lowPass[k]; }
    const BiquadCoefficients& highPass (int32_t k) const { return bank.highPass[k]; }

    // The memory of one section (0..kSections-1, in the order the ladder runs them) of one channel:
    // which 0 is s1, 1 is s2; 0 without memory.
    double sectionState (int32_t channel, int32_t section, int32_t which) const
    {
        if (bank.sectionStates == nullptr || channel < 0 || channel >= bank.channelCount ||
            section < 0 || section >= BandSplitFilterBank::kSections || which < 0 || which > 1)
            return 0.0;
        constexpr int32_t kStatesPerPair = BandSplitFilterBank::kSections * kPairStateSize;
        return bank.sectionStates[channel / 2 * kStatesPerPair + section * kPairStateSize +
                                  which * 2 + channel % 2];
    }
};

} // namespace Dsp
