// Cut filter: set-up, glide design, per-sample paths and the switching crossfade.
#include "CutFilter.h"

#include "BufferRoutines.h"

#include <cmath>
#include <cstring>

namespace Dsp
{

namespace
{
constexpr double kPi = 3.141592653589793;
// Memory per side and pair of channels; channel c lives in pair c / 2, lane c % 2.
constexpr int32_t kStatesPerPair = CutFilter::kSections * kPairStateSize;
// Designing at or above Nyquist would make tan() infinite or negative; the glide itself is left as
// it is.
constexpr double kHighestDesignRatio = 0.49;
// A glide closes its distance to -30 dB, where it snaps, in 50 ms (1 / 50 ms as designed in
// double).
constexpr float kGlideSnap = 0.031622775f;
constexpr double kGlidesPerSecond = 19.99999905005102;
// A switching crossfade falls (or rises) by 60 dB in 100 ms.
constexpr float kCrossfadeEnd = 0.001f;
constexpr float kCrossfadesPerSecond = 9.999999f;

int32_t stateCount (int32_t channels)
{
    const int32_t pairs = ((channels < 0 ? 0 : channels) + 1) / 2;
    return 2 * pairs * kStatesPerPair;
}
} // namespace

CutFilter::CutFilter() : poles (makeButterworthPoles())
{
    setRateFactors (kDesignRate);
}

CutFilter::~CutFilter()
{
    BufferRoutines::freeAndClear (states);
}

void CutFilter::setSampleRate (double fs)
{
    snapTolerance = kGlideSnap;
    sampleRate = static_cast<float> (fs);
    crossfadeEnd = kCrossfadeEnd;
    setRateFactors (fs);
    crossfadeGain = 1.0f;
    selectPath();
}

void CutFilter::setRateFactors (double fs)
{
    smoothing = std::pow (kGlideSnap, static_cast<float> (kGlidesPerSecond / fs));
    crossfadeFactor = std::pow (kCrossfadeEnd, kCrossfadesPerSecond / sampleRate);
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

double* CutFilter::pairStates (int32_t side, int32_t first) const
{
    // Channel indices are never negative, so halving is a shift.
    const int32_t pairsPerSide = (allocatedChannels + 1) >> 1;
    return states + (side * pairsPerSide + (first >> 1)) * kStatesPerPair;
}

// A NaN on either side counts as equal, so a NaN target never glides.
bool CutFilter::lowCutGliding() const
{
    return lowCutTarget < lowCutSmoothed || lowCutTarget > lowCutSmoothed;
}

bool CutFilter::highCutGliding() const
{
    return highCutTarget < highCutSmoothed || highCutTarget > highCutSmoothed;
}

// One channel through the sides of the path, without a design step; section k keeps s1 at
// s[k * 4] and s2 at s[k * 4 + 2], s pointing at the channel's lane.
template <bool HighPass, bool LowPass> float CutFilter::runChannel (float x, int32_t channel) const
{
    const int32_t lane = channel & 1;
    if constexpr (HighPass)
    {
        double* s = pairStates (0, channel) + lane;
        double y = static_cast<double> (x);
        for (int32_t k = 0; k < kSections; ++k)
            y = runSection (highPass, y, s[k * kPairStateSize], s[k * kPairStateSize + 2]);
        x = static_cast<float> (y);
    }
    if constexpr (LowPass)
    {
        double* s = pairStates (1, channel) + lane;
        double y = static_cast<double> (x);
        for (int32_t k = 0; k < kSections; ++k)
            y = runSection (lowPass, y, s[k * kPairStateSize], s[k * kPairStateSize + 2]);
        x = static_cast<float> (y);
    }
    return x;
}

// One frame of one pair of channels, a and b, with the frame's coefficients.
template <bool HighPass, bool LowPass>
void CutFilter::runPair (const PairedCoefficients& hp, const PairedCoefficients& lp, int32_t first,
                         float& a, float& b)
{
    DoublePair y = widenPair (a, b);
    if constexpr (HighPass)
    {
        double* s = pairStates (0, first);
        for (int32_t k = 0; k < kSections; ++k)
            y = runSymmetricSectionPair (hp, y, s + k * kPairStateSize);
    }
    if constexpr (HighPass && LowPass)
        y = roundToFloat (y);
    if constexpr (LowPass)
    {
        double* s = pairStates (1, first);
        for (int32_t k = 0; k < kSections; ++k)
            y = runSymmetricSectionPair (lp, y, s + k * kPairStateSize);
    }
    narrowPair (a, b, y);
}

// The frame's design steps first (they only change coefficients), then two channels at a time;
// sample (c) is channel c's sample of the frame.
template <bool HighPass, bool LowPass, typename Sample>
void CutFilter::runFrame (Sample sample, int32_t channels)
{
    if (channels <= 0)
        return;
    if (HighPass && lowCutGliding())
        designHighPass();
    if (LowPass && highCutGliding())
        designLowPass();
    const PairedCoefficients hp = pairCoefficients (highPass);
    const PairedCoefficients lp = pairCoefficients (lowPass);
    int32_t c = 0;
    for (; c + 1 < channels; c += 2)
        runPair<HighPass, LowPass> (hp, lp, c, sample (c), sample (c + 1));
    if (c < channels)
        sample (c) = runChannel<HighPass, LowPass> (sample (c), c);
}

// One frame on the direct path that is selected; false when that is the crossfade or bypass.
template <typename Sample> bool CutFilter::runDirectFrame (Sample sample, int32_t channels)
{
    if (path == &filterHighPass)
        runFrame<true, false> (sample, channels);
    else if (path == &filterLowPass)
        runFrame<false, true> (sample, channels);
    else if (path == &filterBoth)
        runFrame<true, true> (sample, channels);
    else
        return false;
    return true;
}

void CutFilter::filterFrame (float* x, int32_t channels)
{
    if (runDirectFrame ([x] (int32_t c) -> float& { return x[c]; }, channels) ||
        path == &filterBypass)
        return;
    // A crossfade advances its gain once per call, and may end within the frame.
    for (int32_t c = 0; c < channels; ++c)
        x[c] = filterSample (x[c], c);
}

bool CutFilter::glidesOnPath() const
{
    const bool low = path == &filterHighPass || path == &filterBoth;
    const bool high = path == &filterLowPass || path == &filterBoth;
    return (low && lowCutGliding()) || (high && highCutGliding());
}

void CutFilter::filterBlock (float* const* x, int32_t channels, int32_t n)
{
    // A frame in a crossfade has a fade gain of its own and goes a frame at a time. A glide's
    // design steps depend on nothing but the glide, so a stretch of them is designed first and
    // then filtered with each frame's coefficients; the steady rest of the block goes all at once.
    int32_t t = 0;
    while (t < n && path != &filterBypass && (path == &processCrossfade || glidesOnPath()))
    {
        if (path == &processCrossfade)
        {
            for (int32_t c = 0; c < channels; ++c)
                x[c][t] = filterSample (x[c][t], c);
            ++t;
        }
        else if (path == &filterHighPass)
            t = runGlide<true, false> (x, channels, t, n);
        else if (path == &filterLowPass)
            t = runGlide<false, true> (x, channels, t, n);
        else
            t = runGlide<true, true> (x, channels, t, n);
    }
    if (t == n || path == &filterBypass)
        return;
    if (path == &filterHighPass)
        runSteadyBlock<true, false> (x, channels, t, n);
    else if (path == &filterLowPass)
        runSteadyBlock<false, true> (x, channels, t, n);
    else
        runSteadyBlock<true, true> (x, channels, t, n);
}

// The frames from from on while the glide lasts, at most kGlideStretch of them: each frame's design
// steps in order, as runFrame takes them, then the frames through the sections with their own
// coefficients. Returns the first frame after the stretch.
template <bool HighPass, bool LowPass>
int32_t CutFilter::runGlide (float* const* x, int32_t channels, int32_t from, int32_t n)
{
    // Without channels a frame takes no design step, as in runFrame.
    if (channels <= 0)
        return n;
    PairedCoefficients hp[kGlideStretch];
    PairedCoefficients lp[kGlideStretch];
    int32_t to = from;
    while (to < n && to - from < kGlideStretch && glidesOnPath())
    {
        if (HighPass && lowCutGliding())
            designHighPass();
        if (LowPass && highCutGliding())
            designLowPass();
        hp[to - from] = pairCoefficients (highPass);
        lp[to - from] = pairCoefficients (lowPass);
        ++to;
    }
    const Glide glide{hp, lp};
    int32_t c = 0;
    for (; c + 1 < channels; c += 2)
        runPairBlock<HighPass, LowPass, false, true> (c, x[c] + from, x[c + 1] + from, to - from,
                                                      &glide);
    if (c < channels)
        runPairBlock<HighPass, LowPass, true, true> (c, x[c] + from, x[c] + from, to - from,
                                                     &glide);
    return to;
}

// Pairs of channels; an odd last channel runs alone in the first lane of its pair, with silence in
// the unused lane.
template <bool HighPass, bool LowPass>
void CutFilter::runSteadyBlock (float* const* x, int32_t channels, int32_t from, int32_t to)
{
    int32_t c = 0;
    for (; c + 1 < channels; c += 2)
        runPairBlock<HighPass, LowPass, false> (c, x[c] + from, x[c + 1] + from, to - from);
    if (c < channels)
        runPairBlock<HighPass, LowPass, true> (c, x[c] + from, x[c] + from, to - from);
}

// The sections of a frame depend only on the sections before them in that frame, so the block
// runs as a wavefront: at step j section i takes frame j - i, and the sections of a step are
// independent of each other. Every section still sees its frames in order, with the same
// operations as a frame at a time. The steps where every section has a frame run in a loop of
// their own with the memory of every section held in locals, so that no section's state goes
// through memory from one frame to the next.
template <bool HighPass, bool LowPass, bool Single, bool Gliding>
void CutFilter::runPairBlock (int32_t first, float* a, float* b, int32_t n, const Glide* glide)
{
    constexpr int32_t kChain = kSections * ((HighPass ? 1 : 0) + (LowPass ? 1 : 0));
    const PairedCoefficients hp = pairCoefficients (highPass);
    const PairedCoefficients lp = pairCoefficients (lowPass);
    // Frame t's coefficients: the filter's own, or those of the glide's frame t.
    auto coefficients = [&] (bool highSide, int32_t t) -> const PairedCoefficients&
    {
        if constexpr (Gliding)
            return highSide ? glide->highPass[t] : glide->lowPass[t];
        else
            return highSide ? hp : lp;
    };
    double* const highStates = pairStates (0, first);
    double* const lowStates = pairStates (1, first);
    auto memoryOf = [&] (int32_t i)
    {
        const bool highSide = HighPass && i < kSections;
        return (highSide ? highStates : lowStates) + (i % kSections) * kPairStateSize;
    };
    DoublePair handed[kChain]; // what each section handed on for the frame it took last
    // Section i on frame t, with its memory at s; later sections of a step go first, as each
    // takes what the one before handed on at the step before.
    auto section = [&] (int32_t i, int32_t t, double* s)
    {
        DoublePair in = i == 0 ? widenPair (a[t], Single ? 0.0f : b[t]) : handed[i - 1];
        if (HighPass && LowPass && i == kSections)
            in = roundToFloat (in); // the high-pass side hands on a float
        handed[i] = runSymmetricSectionPair (coefficients (HighPass && i < kSections, t), in, s);
        if (i == kChain - 1)
        {
            float unused = 0.0f;
            narrowPair (a[t], Single ? unused : b[t], handed[i]);
        }
    };
    auto steps = [&] (int32_t from, int32_t to)
    {
        for (int32_t j = from; j < to; ++j)
            for (int32_t i = kChain - 1; i >= 0; --i)
                if (j - i >= 0 && j - i < n)
                    section (i, j - i, memoryOf (i));
    };
    if (n < kChain)
    {
        steps (0, n + kChain - 1);
        return;
    }
    steps (0, kChain - 1);
    double local[kChain][kPairStateSize];
#pragma GCC unroll 16
    for (int32_t i = 0; i < kChain; ++i)
        for (int32_t k = 0; k < kPairStateSize; ++k)
            local[i][k] = memoryOf (i)[k];
    for (int32_t j = kChain - 1; j < n; ++j)
    {
#pragma GCC unroll 16
        for (int32_t i = kChain - 1; i >= 0; --i)
            section (i, j - i, local[i]);
    }
#pragma GCC unroll 16
    for (int32_t i = 0; i < kChain; ++i)
        for (int32_t k = 0; k < kPairStateSize; ++k)
            memoryOf (i)[k] = local[i][k];
    steps (n, n + kChain - 1);
}

float CutFilter::filterBypass (CutFilter&, float x, int32_t)
{
    return x;
}

float CutFilter::filterHighPass (CutFilter& f, float x, int32_t channel)
{
    if (channel == 0 && f.lowCutGliding())
        f.designHighPass();
    return f.runChannel<true, false> (x, channel);
}

float CutFilter::filterLowPass (CutFilter& f, float x, int32_t channel)
{
    if (channel == 0 && f.highCutGliding())
        f.designLowPass();
    return f.runChannel<false, true> (x, channel);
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

} // namespace Dsp
