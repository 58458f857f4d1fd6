// Switchable low-cut and high-cut filter of the detector path: four equal Butterworth sections per
// side, cutoff glide, and an input crossfade when a side is switched on or off.
#pragma once

#include "BiquadCoefficients.h"
#include "BiquadPair.h"
#include "DesignRate.h"

#include <cstdint>

namespace Dsp
{

struct CutFilterProbe; // white-box access for the unit tests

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
    // One frame in place: x[c] for channels 0 to channels - 1, bit for bit what filterSample gives
    // them in ascending order. channels must not exceed the count given to setChannels.
    void filterFrame (float* x, int32_t channels);
    // n frames in place: x holds a buffer of n samples for each of channels 0 to channels - 1,
    // and every sample becomes, bit for bit, what filterSample gives it frame by frame.
    void filterBlock (float* const* x, int32_t channels, int32_t n);

private:
    friend struct CutFilterProbe;

    using SampleFunction = float (*) (CutFilter&, float, int32_t);

    // The glide's smoothing and the crossfade's factor for a rate (sampleRate already set).
    void setRateFactors (double fs);
    SampleFunction directPath() const;
    void resetState();
    void designHighPass();
    void designLowPass();
    void designStep (float target, float& smoothed, BiquadCoefficients& out, bool highPassSide);
    double* pairStates (int32_t side, int32_t first) const;
    bool lowCutGliding() const;
    bool highCutGliding() const;
    template <bool HighPass, bool LowPass> float runChannel (float x, int32_t channel) const;
    bool glidesOnPath() const;
    template <bool HighPass, bool LowPass>
    void runPair (const PairedCoefficients& hp, const PairedCoefficients& lp, int32_t first,
                  float& a, float& b);
    template <bool HighPass, bool LowPass, typename Sample>
    void runFrame (Sample sample, int32_t channels);
    template <typename Sample> bool runDirectFrame (Sample sample, int32_t channels);
    template <bool HighPass, bool LowPass>
    void runSteadyBlock (float* const* x, int32_t channels, int32_t from, int32_t to);
    // Each frame's coefficients while a glide lasts.
    struct Glide
    {
        const PairedCoefficients* highPass;
        const PairedCoefficients* lowPass;
    };
    static constexpr int32_t kGlideStretch = 64;
    template <bool HighPass, bool LowPass>
    int32_t runGlide (float* const* x, int32_t channels, int32_t from, int32_t n);
    template <bool HighPass, bool LowPass, bool Single, bool Gliding = false>
    void runPairBlock (int32_t first, float* a, float* b, int32_t n, const Glide* glide = nullptr);

    static float filterBypass (CutFilter& f, float x, int32_t channel);
    static float filterHighPass (CutFilter& f, float x, int32_t channel);
    static float filterLowPass (CutFilter& f, float x, int32_t channel);
    static float filterBoth (CutFilter& f, float x, int32_t channel);
    static float processCrossfade (CutFilter& f, float x, int32_t channel);

    SampleFunction path = &filterBypass;
    SampleFunction innerPath = &filterBypass;
    float sampleRate = static_cast<float> (kDesignRate);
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
    // Both sides in one zero-filled block: side (0 high-pass, 1 low-pass), channel pair, section,
    // s1 of both channels, s2 of both channels. An odd count leaves the last pair's second lane
    // unused.
    double* states = nullptr;
};

} // namespace Dsp
