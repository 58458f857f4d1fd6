// White-box view of a CutFilter for its unit tests: read access to its targets, glide, crossfade,
// coefficients and memory.
#pragma once

#include "CutFilter.h"

namespace Dsp
{

struct CutFilterProbe
{
    const CutFilter& f;

    float sampleRate() const { return f.sampleRate; }
    float lowCutTarget() const { return f.lowCutTarget; }
    float highCutTarget() const { return f.highCutTarget; }
    float lowCutSmoothed() const { return f.lowCutSmoothed; }
    float highCutSmoothed() const { return f.highCutSmoothed; }
    float smoothing() const { return f.smoothing; }
    bool lowCutOn() const { return f.lowCutOn; }
    bool highCutOn() const { return f.highCutOn; }
    int8_t crossfadeState() const { return f.crossfadeState; }
    float crossfadeGain() const { return f.crossfadeGain; }
    bool crossfading() const { return f.path == &CutFilter::processCrossfade; }
    const BiquadCoefficients& highPass() const { return f.highPass; }
    const BiquadCoefficients& lowPass() const { return f.lowPass; }

    // The memory of one section (0..kSections-1) of one channel: side 0 the high-pass (low cut),
    // 1 the low-pass (high cut); which 0 is s1, 1 is s2; 0 without memory.
    double sectionState (int32_t side, int32_t channel, int32_t section, int32_t which) const
    {
        if (f.states == nullptr || side < 0 || side > 1 || channel < 0 ||
            channel >= f.allocatedChannels || section < 0 || section >= CutFilter::kSections ||
            which < 0 || which > 1)
            return 0.0;
        return f.pairStates (side, channel)[section * kPairStateSize + which * 2 + channel % 2];
    }
};

} // namespace Dsp
