// Switchable low-cut and high-cut filter of the detector path: four equal Butterworth sections per
// side, cutoff glide, and an input crossfade when a side is switched on or off.
#pragma once

#include "BiquadCoefficients.h"

#include <cstdint>

class CutFilter
{
public:
    static constexpr int32_t kSections = 4;

    CutFilter();
    ~CutFilter();
    CutFilter (const CutFilter&) = delete;
    CutFilter& operator= (const CutFilter&) = delete;

    void setSampleRate (double fs);
    // Allocates the memory of both sides for n channels; the only call that allocates.
    void setChannels (int32_t n);
    // Snaps both cutoffs to their targets, clears the memory and takes the direct path at once.
    void selectPath();
    void setLowCutTarget (float hz, bool on);
    void setHighCutTarget (float hz, bool on);

    // channel must lie below the count given to setChannels; channel 0 of a frame comes first.
    float filterSample (float x, int32_t channel) { return path (*this, x, channel); }

    // Read-only views of the state, for tests and diagnostics.
    float getSampleRate() const { return sampleRate; }
    int32_t getChannelCount() const { return channelCount; }
    float getLowCutTarget() const { return lowCutTarget; }
    float getHighCutTarget() const { return highCutTarget; }
    float getLowCutSmoothed() const { return lowCutSmoothed; }
    float getHighCutSmoothed() const { return highCutSmoothed; }
    float getSmoothing() const { return smoothing; }
    bool isLowCutOn() const { return lowCutOn; }
    bool isHighCutOn() const { return highCutOn; }
    int8_t getCrossfadeState() const { return crossfadeState; }
    float getCrossfadeFactor() const { return crossfadeFactor; }
    float getCrossfadeGain() const { return crossfadeGain; }
    bool isCrossfading() const { return path == &processCrossfade; }
    // The output is the input, bit for bit, until a target or flag changes.
    bool passesThrough() const { return path == &filterBypass; }
    const BiquadCoefficients& getHighPass() const { return highPass; }
    const BiquadCoefficients& getLowPass() const { return lowPass; }

private:
    using SampleFunction = float (*) (CutFilter&, float, int32_t);

    SampleFunction directPath() const;
    void resetState();
    void designHighPass();
    void designLowPass();
    void designStep (float target, float& smoothed, BiquadCoefficients& out, bool highPassSide);
    double* sideStates (int32_t side, int32_t channel) const;

    static float filterBypass (CutFilter& f, float x, int32_t channel);
    static float filterHighPass (CutFilter& f, float x, int32_t channel);
    static float filterLowPass (CutFilter& f, float x, int32_t channel);
    static float filterBoth (CutFilter& f, float x, int32_t channel);
    static float processCrossfade (CutFilter& f, float x, int32_t channel);

    SampleFunction path = &filterBypass;
    SampleFunction innerPath = &filterBypass;
    float sampleRate = 44100.0f;
    int32_t allocatedChannels = 0;
    int32_t channelCount = 0;
    float lowCutTarget = 1e25f;
    float highCutTarget = 0.0f;
    float lowCutSmoothed = 1e25f;
    float highCutSmoothed = 0.0f;
    float snapTolerance = 0.031622775f;
    float smoothing = 0.0f;
    ButterworthPoles poles;
    bool lowCutOn = false;
    bool highCutOn = false;
    int8_t crossfadeState = 0;
    float crossfadeEnd = 0.001f;
    float crossfadeFactor = 0.0f;
    float crossfadeGain = 1.0f;
    BiquadCoefficients highPass;
    BiquadCoefficients lowPass;
    // Both sides in one zero-filled block: side (0 high-pass, 1 low-pass), channel, section, (s1,
    // s2).
    double* states = nullptr;
};
