// Cut filter: set-up, glide design, per-sample paths and the switching crossfade.
#include "CutFilter.h"

#include "BufferRoutines.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int32_t kStatesPerChannel = CutFilter::kSections * 2;
// Designing at or above Nyquist would make tan() infinite or negative; the glide itself is left as
// it is.
constexpr double kHighestDesignRatio = 0.49;

int32_t stateCount (int32_t channels)
{
    return 2 * (channels < 0 ? 0 : channels) * kStatesPerChannel;
}
} // namespace

CutFilter::CutFilter() : poles (makeButterworthPoles())
{
    smoothing = std::pow (0.031622775f, static_cast<float> (19.99999905005102 / 44100.0));
    crossfadeFactor = std::pow (0.001f, 9.999999f / sampleRate);
}

CutFilter::~CutFilter()
{
    BufferRoutines::freeAndClear (states);
}

void CutFilter::setSampleRate (double fs)
{
    snapTolerance = 0.031622775f;
    sampleRate = static_cast<float> (fs);
    smoothing = std::pow (0.031622775f, static_cast<float> (19.99999905005102 / fs));
    crossfadeEnd = 0.001f;
    crossfadeFactor = std::pow (0.001f, 9.999999f / sampleRate);
    crossfadeGain = 1.0f;
    selectPath();
}

void CutFilter::setChannels (int32_t n)
{
    channelCount = n < 0 ? 0 : n;
    if (states == nullptr || channelCount != allocatedChannels)
    {
        BufferRoutines::reallocZeroed (states, stateCount (channelCount));
        allocatedChannels = states != nullptr ? channelCount : 0;
    }
    selectPath();
}

void CutFilter::selectPath()
{
    lowCutSmoothed = lowCutTarget;
    highCutSmoothed = highCutTarget;
    resetState();
    path = directPath();
    innerPath = path;
}

void CutFilter::setLowCutTarget (float hz, bool on)
{
    lowCutTarget = hz;
    if (on == lowCutOn)
        return;
    lowCutOn = on;
    path = &processCrossfade;
    crossfadeState = -1;
}

void CutFilter::setHighCutTarget (float hz, bool on)
{
    highCutTarget = hz;
    if (on == highCutOn)
        return;
    highCutOn = on;
    path = &processCrossfade;
    crossfadeState = -1;
}

CutFilter::SampleFunction CutFilter::directPath() const
{
    // Without memory (no channels yet, or a failed allocation) the filter passes the detector
    // through.
    if (states == nullptr || allocatedChannels < channelCount)
        return &filterBypass;
    if (lowCutOn && highCutOn)
        return &filterBoth;
    if (lowCutOn)
        return &filterHighPass;
    if (highCutOn)
        return &filterLowPass;
    return &filterBypass;
}

void CutFilter::resetState()
{
    // Cleared in place: this runs on the audio thread at the bottom of every crossfade.
    if (states != nullptr)
        std::memset (states, 0,
                     sizeof (double) * static_cast<std::size_t> (stateCount (allocatedChannels)));
    if (lowCutOn)
        designHighPass();
    if (highCutOn)
        designLowPass();
}

void CutFilter::designHighPass()
{
    designStep (lowCutTarget, lowCutSmoothed, highPass, true);
}

void CutFilter::designLowPass()
{
    designStep (highCutTarget, highCutSmoothed, lowPass, false);
}

void CutFilter::designStep (float target, float& smoothed, BiquadCoefficients& out,
                            bool highPassSide)
{
    float c = (1.0f - smoothing) * target + smoothing * smoothed;
    smoothed = c;
    const float ratio = target / c;
    if (!(std::fabs (1.0 - static_cast<double> (ratio)) >= static_cast<double> (snapTolerance)))
    {
        smoothed = target;
        c = target;
    }
    const double fs = static_cast<double> (sampleRate);
    double f = static_cast<double> (c);
    if (!(f < kHighestDesignRatio * fs))
        f = kHighestDesignRatio * fs;
    const double warped = std::tan (f * kPi / fs);
    if (highPassSide)
        designHighPassSection (warped, poles, out);
    else
        designLowPassSection (warped, poles, out);
}

double* CutFilter::sideStates (int32_t side, int32_t channel) const
{
    return states + (side * allocatedChannels + channel) * kStatesPerChannel;
}

float CutFilter::filterBypass (CutFilter&, float x, int32_t)
{
    return x;
}

float CutFilter::filterHighPass (CutFilter& f, float x, int32_t channel)
{
    // A NaN on either side counts as equal, so a NaN target never glides.
    if (channel == 0 && (f.lowCutTarget < f.lowCutSmoothed || f.lowCutTarget > f.lowCutSmoothed))
        f.designHighPass();
    double* s = f.sideStates (0, channel);
    double y = static_cast<double> (x);
    for (int32_t k = 0; k < kSections; ++k)
        y = runSection (f.highPass, y, s[2 * k], s[2 * k + 1]);
    return static_cast<float> (y);
}

float CutFilter::filterLowPass (CutFilter& f, float x, int32_t channel)
{
    if (channel == 0 &&
        (f.highCutTarget < f.highCutSmoothed || f.highCutTarget > f.highCutSmoothed))
        f.designLowPass();
    double* s = f.sideStates (1, channel);
    double y = static_cast<double> (x);
    for (int32_t k = 0; k < kSections; ++k)
        y = runSection (f.lowPass, y, s[2 * k], s[2 * k + 1]);
    return static_cast<float> (y);
}

float CutFilter::filterBoth (CutFilter& f, float x, int32_t channel)
{
    return filterLowPass (f, filterHighPass (f, x, channel), channel);
}

float CutFilter::processCrossfade (CutFilter& f, float x, int32_t channel)
{
    if (f.crossfadeState == -1)
    {
        const float g = f.crossfadeFactor * f.crossfadeGain;
        f.crossfadeGain = g;
        x = x * g;
        if (!(g >= f.crossfadeEnd))
        {
            f.crossfadeState = 1;
            f.resetState();
            f.innerPath = f.directPath();
        }
    }
    else if (f.crossfadeState == 1)
    {
        const float g = f.crossfadeFactor * f.crossfadeGain + (1.0f - f.crossfadeFactor);
        f.crossfadeGain = g;
        x = x * g;
        if (!(1.0f - g >= f.crossfadeEnd))
        {
            f.crossfadeState = 0;
            f.path = f.directPath();
        }
    }
    return f.innerPath (f, x, channel);
}
