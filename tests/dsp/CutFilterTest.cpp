// Cut filter: transparency when off, response at the cutoff, glide and crossfade timing, clearing
// of its memory, stability with cutoffs at and above Nyquist, and whole frames against a plain
// cascade and against calls channel by channel, bit for bit.
#include "CutFilter.h"
#include "CutFilterProbe.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Dsp;
using namespace DspTest;

namespace
{
// Selects which side of the filter a case drives. kLow is side index 0 in the probe's sectionState
// and kHigh is 1.
enum class Side
{
    kLow,  // low cut, high-pass sections
    kHigh, // high cut, low-pass sections
};

// Sets only the chosen side's target and on flag; the other side is left as it was.
void setSide (CutFilter& f, Side side, float hz, bool on)
{
    if (side == Side::kLow)
        f.setLowCutTarget (hz, on);
    else
        f.setHighCutTarget (hz, on);
}

// A filter at rest with the side on at hz, without a crossfade (as after the engine's full update).
void prepare (CutFilter& f, double fs, int32_t channels, Side side, float hz)
{
    f.setSampleRate (fs);
    f.setChannels (channels);
    setSide (f, side, hz, true);
    // The path is chosen after the side is already on, so the filter starts in that state.
    // Switching a side on after selectPath would start a crossfade instead, as the crossfade cases
    // show.
    f.selectPath();
}

void expectSection (const BiquadCoefficients& c, const Section& ref)
{
    // Each coefficient must lie within 1e-9 of the reference coefficient's own magnitude. A
    // reference coefficient of exactly 0 therefore has to be matched exactly.
    const double relative = 1e-9;
    EXPECT_NEAR (c.b0, ref.b0, relative * std::fabs (ref.b0));
    EXPECT_NEAR (c.b1, ref.b1, relative * std::fabs (ref.b1));
    EXPECT_NEAR (c.b2, ref.b2, relative * std::fabs (ref.b2));
    EXPECT_NEAR (c.a1, ref.a1, relative * std::fabs (ref.a1));
    EXPECT_NEAR (c.a2, ref.a2, relative * std::fabs (ref.a2));
}

// The direct paths as the algorithm states them, in plain code with state of its own: once per
// frame a glide step for each side that is on and has not reached its target, then each channel
// through four equal sections per side, memory laid out as [side][channel][section][s1, s2]. It
// starts from the filter's settings and follows its targets.
class PlainCascade
{
public:
    // Memory holds 2 sides × channels × kSections × 2 doubles, all zero, which matches a filter
    // whose memory selectPath has just cleared. The smoothed cutoffs and the coefficients are
    // copied from the filter, so both start from one design.
    PlainCascade (const CutFilterProbe& probe, int32_t channels_)
        : channels (channels_),
          memory (static_cast<std::size_t> (2 * channels * CutFilter::kSections * 2), 0.0),
          lowSmoothed (probe.lowCutSmoothed()), highSmoothed (probe.highCutSmoothed()),
          highPass (probe.highPass()), lowPass (probe.lowPass())
    {
    }

    void frame (const CutFilterProbe& probe, const float* x, float* y)
    {
        // The glide compares floats exactly, so a side steps every frame until its smoothed value
        // equals the target bit for bit. A side that is off keeps its last cutoff and its
        // coefficients.
        if (probe.lowCutOn() && probe.lowCutTarget() != lowSmoothed)
            glide (probe, probe.lowCutTarget(), lowSmoothed, highPass, true);
        if (probe.highCutOn() && probe.highCutTarget() != highSmoothed)
            glide (probe, probe.highCutTarget(), highSmoothed, lowPass, false);
        // The low cut runs before the high cut, and each side's double result is rounded to float
        // between them. Swapping the order would change the output bits.
        for (int32_t c = 0; c < channels; ++c)
        {
            y[c] = x[c];
            if (probe.lowCutOn())
                y[c] = side (highPass, 0, c, y[c]);
            if (probe.highCutOn())
                y[c] = side (lowPass, 1, c, y[c]);
        }
    }

    double state (int32_t sideIndex, int32_t channel, int32_t section, int32_t which) const
    {
        // which 0 reads s1 and which 1 reads s2 of the given section.
        return memory[index (sideIndex, channel, section) + static_cast<std::size_t> (which)];
    }

private:
    // Makes one glide step in float, in the arithmetic order the filter must match for bit
    // equality. Example at 48 kHz, where smoothing is about 0.998562: going from 100 Hz toward
    // 1000 Hz, the first step gives 0.001438 × 1000 + 0.998562 × 100 ≈ 101.29 Hz.
    static void glide (const CutFilterProbe& probe, float target, float& smoothed,
                       BiquadCoefficients& c, bool highPassSide)
    {
        float cutoff = (1.0f - probe.smoothing()) * target + probe.smoothing() * smoothed;
        smoothed = cutoff;
        // The cutoff snaps to the target once the relative gap |1 − target/cutoff| falls below
        // 0.031622775. Because the test is written as a negated >=, a NaN ratio also snaps.
        if (!(std::fabs (1.0 - static_cast<double> (target / cutoff)) >=
              static_cast<double> (0.031622775f)))
            smoothed = cutoff = target;
        // Computes the bilinear prewarped frequency tan(π·cutoff/fs) in double and passes it, with
        // the Butterworth poles, to the section designer for the side.
        const double warped = std::tan (static_cast<double> (cutoff) * 3.141592653589793 /
                                        static_cast<double> (probe.sampleRate()));
        if (highPassSide)
            designHighPassSection (warped, makeButterworthPoles(), c);
        else
            designLowPassSection (warped, makeButterworthPoles(), c);
    }

    std::size_t index (int32_t sideIndex, int32_t channel, int32_t section) const
    {
        // The layout is [side][channel][section][s1, s2]. For 2 channels, side 1, channel 0,
        // section 3 the index is ((1·2+0)·4+3)·2 = 22.
        return static_cast<std::size_t> (
            ((sideIndex * channels + channel) * CutFilter::kSections + section) * 2);
    }

    // Runs the side's kSections equal sections in series, each in transposed direct form II with
    // double state: y = b0·v + s1, then s1 = b1·v − a1·y + s2 and s2 = b2·v − a2·y. The
    // parentheses fix the rounding order that the filter's bits are compared against.
    float side (const BiquadCoefficients& c, int32_t sideIndex, int32_t channel, float x)
    {
        double v = x;
        for (int32_t k = 0; k < CutFilter::kSections; ++k)
        {
            double* st = &memory[index (sideIndex, channel, k)];
            const double y = c.b0 * v + st[0];
            st[0] = (c.b1 * v - c.a1 * y) + st[1];
            st[1] = c.b2 * v - c.a2 * y;
            v = y;
        }
        return static_cast<float> (v);
    }

    int32_t channels;
    std::vector<double> memory;
    float lowSmoothed, highSmoothed;
    BiquadCoefficients highPass, lowPass;
};

// Runs the frame's channels in order and returns channel 0's output.
float runFrame (CutFilter& f, int32_t channels, float x)
{
    // Each channel is called once, in order, so one call of runFrame counts as one frame for the
    // glide.
    float first = 0.0f;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float y = f.filterSample (x, c);
        if (c == 0)
            first = y;
    }
    return first;
}
} // namespace

TEST (CutFilter, BothSidesOffPassTheInputBitForBit)
{
    CutFilter f;
    const CutFilterProbe probe{f};
    f.setSampleRate (48000.0);
    f.setChannels (2);
    f.setLowCutTarget (500.0f, false); // targets move, flags stay off: no fade, no filtering
    f.setHighCutTarget (2000.0f, false);
    EXPECT_FALSE (probe.crossfading());

    // Output is compared with memcmp, so -0.0, the denormal and infinity must come back as the
    // exact same bits. NaN is only checked to stay NaN.
    const float inputs[] = {
        0.0f, -0.0f, 1.0f, -0.75f, 1e-40f, 3.4e38f, std::numeric_limits<float>::infinity()};
    for (int round = 0; round < 100; ++round)
        for (float x : inputs)
            for (int32_t c = 0; c < 2; ++c)
            {
                const float y = f.filterSample (x, c);
                ASSERT_EQ (std::memcmp (&x, &y, sizeof x), 0) << x;
            }
    EXPECT_TRUE (std::isnan (f.filterSample (std::numeric_limits<float>::quiet_NaN(), 0)));
}

TEST (CutFilter, EachSideAttenuatesItsCutoffByTwelveDb)
{
    struct Case
    {
        double fs;
        Side side;
        float hz;
    };
    // Cutoffs range from 30 Hz to 12000 Hz at rates from 22050 to 96000 Hz; each case uses one
    // side and one channel.
    const Case cases[] = {
        {44100.0, Side::kLow, 100.0f},  {48000.0, Side::kHigh, 1000.0f},
        {96000.0, Side::kLow, 5000.0f}, {32000.0, Side::kHigh, 12000.0f},
        {22050.0, Side::kLow, 30.0f},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << tc.hz << " Hz at " << tc.fs << " Hz, side " << int (tc.side));
        CutFilter f;
        const CutFilterProbe probe{f};
        prepare (f, tc.fs, 1, tc.side, tc.hz);
        const bool highPass = tc.side == Side::kLow;
        // The coefficients are first checked against an independent Butterworth design for the
        // same cutoff and rate.
        expectSection (highPass ? probe.highPass() : probe.lowPass(),
                       butterworth (tc.hz, tc.fs, highPass));

        // Feeds one second of sine at the cutoff. The amplitude is fitted from the second half
        // only, after the start-up transient.
        const std::size_t length = static_cast<std::size_t> (tc.fs);
        const std::vector<float> x = sine (tc.hz, tc.fs, length);
        std::vector<float> y (length);
        for (std::size_t n = 0; n < length; ++n)
            y[n] = f.filterSample (x[n], 0);
        // Four sections of -3.0103 dB each; the float output rounding stays far inside 0.01 dB.
        EXPECT_NEAR (toDb (fittedAmplitude (y, length / 2, tc.hz, tc.fs)),
                     4.0 * toDb (std::sqrt (0.5)), 0.01);
    }
}

TEST (CutFilter, CutoffGlidesOncePerFrameAndSnapsToTheTarget)
{
    for (double fs : {44100.0, 48000.0})
    {
        SCOPED_TRACE (testing::Message() << fs << " Hz");
        CutFilter f;
        const CutFilterProbe probe{f};
        prepare (f, fs, 2, Side::kLow, 100.0f);
        f.setLowCutTarget (1000.0f, true);
        EXPECT_FALSE (probe.crossfading()); // a cutoff change alone never fades

        // Remaining distance shrinks by the factor that takes it to -30 dB in 50 ms.
        const double smoothing = std::pow (0.031622775, 20.0 / fs);
        // The expected snap frame is the first n at which the ideal glide 1000 − 900·smoothingⁿ
        // comes within the snap threshold of 1000. At 48 kHz this needs 900·smoothingⁿ below about
        // 30.65, which first happens near n = 2349.
        int expectedSnap = 0;
        for (int n = 1; expectedSnap == 0; ++n)
            if (std::fabs (1.0 - 1000.0 / (1000.0 - 900.0 * std::pow (smoothing, n))) < 0.031622775)
                expectedSnap = n;

        int snap = 0;
        for (int n = 1; n <= expectedSnap + 10; ++n)
        {
            runFrame (f, 2, 0.5f);
            const float c = probe.lowCutSmoothed();
            // An exact comparison finds the first frame whose smoothed cutoff is the target
            // itself.
            if (snap == 0 && c == 1000.0f)
                snap = n;
            // float steps of about 6e-5 Hz, damped by the glide: far below 0.1 Hz in all
            if (snap == 0)
            {
                ASSERT_NEAR (c, 1000.0 - 900.0 * std::pow (smoothing, n), 0.1) << "frame " << n;
            }
            // The design is checked at the first frame, mid-glide and at the snap, each time
            // against the cutoff the filter holds at that frame.
            if (n == 1 || n == 500 || n == snap)
                expectSection (probe.highPass(), butterworth (c, fs, true));
        }
        // One frame of slack is allowed, because float rounding of the glide can move the
        // threshold crossing by a frame.
        EXPECT_NEAR (snap, expectedSnap, 1);
        EXPECT_EQ (probe.lowCutSmoothed(), 1000.0f);
        EXPECT_FALSE (probe.crossfading());
    }
}

TEST (CutFilter, SwitchingASideCrossfadesTheInputDownAndBackUp)
{
    struct Case
    {
        double fs;
        int32_t channels;
    };
    const Case cases[] = {{48000.0, 2}, {44100.0, 1}, {22050.0, 2}};
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.fs << " Hz, " << tc.channels << " channels");
        CutFilter f;
        const CutFilterProbe probe{f};
        f.setSampleRate (tc.fs);
        f.setChannels (tc.channels);
        // The side is set off at rest and then switched on. The flag change, not the cutoff,
        // starts the crossfade; crossfadeState −1 is the fade-down half.
        f.setLowCutTarget (200.0f, false);
        f.selectPath();
        f.setLowCutTarget (200.0f, true);
        ASSERT_TRUE (probe.crossfading());

        // 60 dB in fs / 10 calls, one call per channel and sample.
        const double factor = std::pow (0.001, 9.999999 / tc.fs);
        // Counts the calls the gain needs to reach 0.001, about fs / 10. That is near 4800 calls
        // at 48 kHz, counted over all channels, so 2400 frames with two channels.
        const int downCalls = static_cast<int> (std::ceil (std::log (0.001) / std::log (factor)));
        int calls = 0;
        int bottom = 0;
        // The 2 × downCalls bound only stops the loop if the bottom is never reached.
        while (probe.crossfadeState() == -1 && calls < 2 * downCalls)
        {
            // Until the bottom the old path (bypass) runs, so the output is the fade gain itself.
            const float y = f.filterSample (1.0f, calls % tc.channels);
            ++calls;
            if (probe.crossfadeState() == -1)
            {
                // With an input of 1 the bypassed output equals the gain after this call, factor
                // to the power of calls, within a relative 1e-3.
                ASSERT_NEAR (y, std::pow (factor, calls), 1e-3 * std::pow (factor, calls))
                    << "call " << calls;
            }
        }
        bottom = calls;
        EXPECT_NEAR (bottom, downCalls, 1);
        // Applies the same bound in frames: the bottom must fall within one frame of fs / 10 /
        // channels.
        EXPECT_NEAR (static_cast<double> (bottom) / tc.channels, tc.fs / 10.0 / tc.channels, 1.0);
        // The new side is designed at the bottom, from where it last was.
        expectSection (probe.highPass(), butterworth (200.0, tc.fs, true));

        // The fade up starts from the gain left at the bottom and is expected to shrink the gap 1
        // − gain by the same factor per call, down to 0.001. With a bottom gain near 0.001, the up
        // count is about the down count.
        const double startDistance = 1.0 - probe.crossfadeGain();
        const int upCalls =
            static_cast<int> (std::ceil (std::log (0.001 / startDistance) / std::log (factor)));
        while (probe.crossfading() && calls < 4 * downCalls)
        {
            f.filterSample (1.0f, calls % tc.channels);
            ++calls;
        }
        EXPECT_FALSE (probe.crossfading());
        EXPECT_NEAR (calls - bottom, upCalls, 1);
        // After the fade the state is back at 0 and the side is still on.
        EXPECT_EQ (probe.crossfadeState(), 0);
        EXPECT_TRUE (probe.lowCutOn());
    }
}

TEST (CutFilter, MemoryRestartsFromRestAfterEveryClearingEvent)
{
    enum class Event
    {
        kCrossfadeBottom, // off and on again before the fade-out ends
        kSelectPath,
        kSameChannelCount,
        kNewChannelCount,
        kSampleRate,
    };
    // Every event must clear all memory. Afterwards, 500 frames of zero input must give exactly
    // 0.0f on every channel, and any state left behind would break that.
    const Event events[] = {Event::kCrossfadeBottom, Event::kSelectPath, Event::kSameChannelCount,
                            Event::kNewChannelCount, Event::kSampleRate};
    for (Event event : events)
    {
        SCOPED_TRACE (testing::Message() << "event " << int (event));
        CutFilter f;
        const CutFilterProbe probe{f};
        prepare (f, 44100.0, 2, Side::kLow, 200.0f);
        f.setHighCutTarget (3000.0f, true);
        f.selectPath();
        Noise noise (11);
        // 2000 frames of noise through both sides leave nonzero memory in the sections before the
        // event.
        for (int n = 0; n < 2000; ++n)
            runFrame (f, 2, noise.next());

        int32_t channels = 2;
        switch (event)
        {
        case Event::kCrossfadeBottom:
            // Off and then on again starts a fade down. The memory is cleared when the fade
            // reaches the bottom, and the fade up is still running after that.
            f.setLowCutTarget (200.0f, false);
            f.setLowCutTarget (200.0f, true);
            while (probe.crossfadeState() == -1)
                f.filterSample (0.0f, 0);
            EXPECT_TRUE (probe.crossfading());
            break;
        case Event::kSelectPath:
            f.selectPath();
            break;
        // setChannels and setSampleRate are expected to clear memory even when the value does not
        // change.
        case Event::kSameChannelCount:
            f.setChannels (2);
            break;
        case Event::kNewChannelCount:
            // The new channel count also sets how many channels the zero check loops over.
            channels = 3;
            f.setChannels (3);
            break;
        case Event::kSampleRate:
            f.setSampleRate (44100.0);
            break;
        }
        for (int n = 0; n < 500; ++n)
            for (int32_t c = 0; c < channels; ++c)
                ASSERT_EQ (f.filterSample (0.0f, c), 0.0f) << "frame " << n << ", channel " << c;
        EXPECT_TRUE (probe.lowCutOn());
        EXPECT_TRUE (probe.highCutOn());
    }
}

TEST (CutFilter, ANewChannelCountSnapsTheCutoffsAndEndsAFade)
{
    CutFilter f;
    const CutFilterProbe probe{f};
    prepare (f, 48000.0, 2, Side::kLow, 100.0f);
    // Both targets move, and the high-cut flag turns on, which starts a fade while the low cut
    // glides from 100 Hz toward 1000 Hz.
    f.setLowCutTarget (1000.0f, true);
    f.setHighCutTarget (5000.0f, true); // starts a fade
    // 50 frames are far shorter than either the glide (about 2349 frames at 48 kHz) or the fade.
    for (int n = 0; n < 50; ++n)
        runFrame (f, 2, 0.25f);
    ASSERT_TRUE (probe.crossfading());
    ASSERT_NE (probe.lowCutSmoothed(), 1000.0f);

    // A new channel count ends the fade at once, sets both smoothed cutoffs to their targets and
    // redesigns the low-pass at 5000 Hz.
    f.setChannels (1);
    EXPECT_FALSE (probe.crossfading());
    EXPECT_EQ (probe.lowCutSmoothed(), 1000.0f);
    EXPECT_EQ (probe.highCutSmoothed(), 5000.0f);
    expectSection (probe.lowPass(), butterworth (5000.0, 48000.0, false));
}

TEST (CutFilter, StaysStableWithCutoffsAtAndAboveNyquist)
{
    struct Case
    {
        const char* name;
        float lowStart, lowEnd; // < 0: side off
        float highStart, highEnd;
    };
    // At 22050 and 32000 Hz, 20000.1 Hz lies above Nyquist and 9.9 Hz is near the bottom of the
    // range. These cases therefore design and glide sections at and beyond the top of the range.
    const Case cases[] = {
        {"low cut at the range top", 20000.1f, 20000.1f, -1.0f, -1.0f},
        {"high cut at the range top", -1.0f, -1.0f, 20000.1f, 20000.1f},
        {"high cut glides up through Nyquist", -1.0f, -1.0f, 9.9f, 20000.1f},
        {"both glide across each other", 9.9f, 20000.1f, 20000.1f, 9.9f},
        {"both at the off default", 20000.5f, 20000.5f, 20000.5f, 20000.5f},
    };
    for (double fs : {22050.0, 32000.0})
        for (const Case& tc : cases)
        {
            SCOPED_TRACE (testing::Message() << tc.name << " at " << fs << " Hz");
            CutFilter f;
            f.setSampleRate (fs);
            f.setChannels (2);
            if (tc.lowStart > 0)
                f.setLowCutTarget (tc.lowStart, true);
            if (tc.highStart > 0)
                f.setHighCutTarget (tc.highStart, true);
            // selectPath with the start values brings the filter to rest. The end values then
            // start glides wherever they differ from the start values.
            f.selectPath();
            if (tc.lowEnd > 0)
                f.setLowCutTarget (tc.lowEnd, true);
            if (tc.highEnd > 0)
                f.setHighCutTarget (tc.highEnd, true);

            Noise noise (3);
            float peak = 0.0f;
            for (int n = 0; n < static_cast<int> (fs); ++n)
            {
                // This flips the high side. If the case uses it, it goes off; if not, it comes on
                // at 20000.1 Hz.
                if (n == static_cast<int> (fs) / 2) // a switch half-way: fade, clear, redesign
                    f.setHighCutTarget (tc.highEnd > 0 ? tc.highEnd : 20000.1f, tc.highEnd <= 0);
                for (int32_t c = 0; c < 2; ++c)
                {
                    const float y = f.filterSample (noise.next(), c);
                    // Every output must be finite; the peak is taken across both channels.
                    ASSERT_TRUE (std::isfinite (y)) << "frame " << n;
                    peak = std::fmax (peak, std::fabs (y));
                }
            }
            // Unit noise through stable Butterworth sections stays within a few times its peak.
            EXPECT_LT (peak, 8.0f);
        }

    // The design stops at 0.49 fs; the stored target keeps the value handed in.
    CutFilter f;
    const CutFilterProbe probe{f};
    // A high cut of 20000.1 Hz at 22050 Hz is designed at 0.49 × 22050 = 10804.5 Hz.
    prepare (f, 22050.0, 1, Side::kHigh, 20000.1f);
    EXPECT_EQ (probe.highCutTarget(), 20000.1f);
    expectSection (probe.lowPass(), butterworth (0.49 * 22050.0, 22050.0, false));
}

namespace
{
// Selects how a run is fed to the filter; r % 3 cycles through the three calls in order.
enum class Call
{
    kBlock,  // filterBlock over the run
    kFrame,  // filterFrame frame by frame
    kSample, // filterSample channel by channel
};

// Whole: every frame in one block, which glides to a new cutoff and settles within the call.
// Chunked: runs of each length in turn, through the block, frame and per-channel calls in turn,
// on the same memory, with new cutoffs ahead of some runs so that glides cross run boundaries.
// Outputs are compared at every frame, the memory after every run.
void expectPlainCascadesBits (bool low, bool high, int32_t channels, bool chunked)
{
    // Cutoff pairs are taken in order, one pair each time new targets are set. Whole mode only
    // uses the first pair.
    const float lowCutoffs[] = {1000.0f, 40.0f, 300.0f, 3000.0f};
    const float highCutoffs[] = {3000.0f, 9000.0f, 700.0f, 100.0f};
    CutFilter f;
    const CutFilterProbe probe{f};
    f.setSampleRate (48000.0);
    f.setChannels (channels);
    f.setLowCutTarget (120.0f, low);
    f.setHighCutTarget (5000.0f, high);
    f.selectPath();
    PlainCascade plain (probe, channels);
    // The noise is seeded from the channel count, so each channel count gets its own input.
    Noise noise (static_cast<uint32_t> (channels + 40));
    const std::vector<int> runs = runLengths (chunked);
    int frame = 0;
    std::size_t glides = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        // In whole mode the targets change before the one run. In chunked mode they change before
        // runs 1, 4, 8 and 9, which uses all four pairs.
        if (!chunked || r == 1 || r == 4 || r == 8 || r == 9)
        {
            f.setLowCutTarget (lowCutoffs[glides], low);
            f.setHighCutTarget (highCutoffs[glides], high);
            ++glides;
        }
        const Call call = static_cast<Call> (r % 3);
        const auto n = static_cast<std::size_t> (runs[r]);
        // Five rows are always allocated, the highest channel count used, so all five row pointers
        // are valid whatever the channel count.
        std::vector<std::vector<float>> x (5, std::vector<float> (n));
        for (std::size_t t = 0; t < n; ++t)
            for (int32_t c = 0; c < channels; ++c)
                x[c][t] = (frame + static_cast<int> (t)) % 53 == c ? 1e-39f : noise.next();
        // y is filtered in place, and x is kept for the reference.
        std::vector<std::vector<float>> y = x;
        if (call == Call::kBlock)
        {
            float* rows[5] = {y[0].data(), y[1].data(), y[2].data(), y[3].data(), y[4].data()};
            f.filterBlock (rows, channels, runs[r]);
        }
        for (std::size_t t = 0; t < n && call != Call::kBlock; ++t)
        {
            float column[5];
            for (int32_t c = 0; c < channels; ++c)
                column[c] = y[c][t];
            if (call == Call::kFrame)
                f.filterFrame (column, channels);
            else
                for (int32_t c = 0; c < channels; ++c)
                    column[c] = f.filterSample (column[c], c);
            for (int32_t c = 0; c < channels; ++c)
                y[c][t] = column[c];
        }
        // Changing targets without changing the flags must never start a crossfade.
        ASSERT_FALSE (probe.crossfading());
        for (std::size_t t = 0; t < n; ++t, ++frame)
        {
            float column[5], want[5];
            for (int32_t c = 0; c < channels; ++c)
                column[c] = x[c][t];
            // The reference replays the same frames afterwards, reading the filter's targets and
            // flags through the probe, and must give the same bits.
            plain.frame (probe, column, want);
            for (int32_t c = 0; c < channels; ++c)
                ASSERT_TRUE (sameBits (y[c][t], want[c]))
                    << "frame " << frame << ", channel " << c << ", call " << int (call) << ": "
                    << y[c][t] << " instead of " << want[c];
        }
        // After each run every s1 and s2 of both sides is compared. sectionState maps the filter's
        // layout, in which channel pairs are interleaved, to the reference's per-channel layout.
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t k = 0; k < CutFilter::kSections; ++k)
                    for (int32_t which = 0; which < 2; ++which)
                        ASSERT_TRUE (sameBits (probe.sectionState (side, c, k, which),
                                               plain.state (side, c, k, which)))
                            << "after frame " << frame << ": side " << side << ", channel " << c
                            << ", section " << k << ", s" << which + 1;
    }
    // The glides ran: the cutoffs of the sides that are on moved, and in one whole block the
    // glide settled.
    EXPECT_EQ (low, probe.lowCutSmoothed() != 120.0f);
    EXPECT_EQ (high, probe.highCutSmoothed() != 5000.0f);
    if (!chunked)
    {
        EXPECT_EQ (probe.lowCutSmoothed(), low ? lowCutoffs[0] : 120.0f);
        EXPECT_EQ (probe.highCutSmoothed(), high ? highCutoffs[0] : 5000.0f);
    }
}
} // namespace

TEST (CutFilter, BlocksAndFramesGiveThePlainCascadesBitsWhileGliding)
{
    struct Case
    {
        const char* name;
        bool low, high;
    };
    // Covers each side alone and both sides, at 1 to 5 channels, in whole and chunked mode.
    const Case cases[] = {
        {"low cut", true, false}, {"high cut", false, true}, {"both", true, true}};
    for (const Case& tc : cases)
        for (int32_t channels = 1; channels <= 5; ++channels)
            for (bool chunked : {false, true})
            {
                SCOPED_TRACE (testing::Message() << tc.name << ", " << channels << " channels"
                                                 << (chunked ? ", chunked" : ", whole"));
                expectPlainCascadesBits (tc.low, tc.high, channels, chunked);
            }
}

TEST (CutFilter, BlocksAndFramesThroughCrossfadesMatchCallsChannelByChannel)
{
    // Switches on, a switch during a fade, a fade turned around, and both sides off again.
    struct Switch
    {
        int frame;
        bool low, high;
    };
    // Lists the frames at which flags change, each applied at the start of that frame. Several
    // come before the previous fade can end, such as 3100 after 3000 and 7201 after 7200.
    const Switch switches[] = {{10, true, false},    {3000, true, true},   {3100, false, true},
                               {7000, false, false}, {7200, true, false},  {7201, true, true},
                               {11000, false, true}, {15000, false, false}};
    const int runs[] = {97, 1, 300, 2, 511}; // in turn, cut short by the next switch
    const int frameCount = 26000;
    for (int32_t channels = 1; channels <= 5; ++channels)
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");
        CutFilter fast; // filterBlock and filterFrame, run by run in turn
        // calls is the reference; it is fed through filterSample one channel at a time.
        CutFilter calls;
        const CutFilterProbe fastProbe{fast};
        const CutFilterProbe callsProbe{calls};
        for (CutFilter* f : {&fast, &calls})
        {
            f->setSampleRate (48000.0);
            f->setChannels (channels);
            // Both filters start at rest with both sides off.
            f->selectPath();
        }
        Noise noise (static_cast<uint32_t> (channels));
        std::size_t next = 0;
        bool faded = false;
        int frame = 0;
        for (int r = 0; frame < frameCount; ++r)
        {
            if (next < std::size (switches) && frame == switches[next].frame)
            {
                // The cutoffs move with each switch, so a side that stays on glides meanwhile.
                for (CutFilter* f : {&fast, &calls})
                {
                    // Targets move with the switch index: low cut 100, 150, 200 Hz and so on, high
                    // cut 6000, 5700, 5400 Hz and so on.
                    f->setLowCutTarget (100.0f + 50.0f * static_cast<float> (next),
                                        switches[next].low);
                    f->setHighCutTarget (6000.0f - 300.0f * static_cast<float> (next),
                                         switches[next].high);
                }
                ++next;
            }
            // Run lengths are taken from runs in turn but end at the next switch, so each switch
            // lands on a run boundary at its exact frame.
            int end = std::min (frameCount, frame + runs[r % std::size (runs)]);
            if (next < std::size (switches))
                end = std::min (end, switches[next].frame);
            const auto n = static_cast<std::size_t> (end - frame);
            std::vector<std::vector<float>> x (5, std::vector<float> (n));
            for (std::size_t t = 0; t < n; ++t)
                for (int32_t c = 0; c < channels; ++c)
                    x[c][t] = noise.next();
            std::vector<std::vector<float>> y = x;
            // Even runs go through filterBlock, odd runs frame by frame through filterFrame.
            if (r % 2 == 0)
            {
                float* rows[5] = {y[0].data(), y[1].data(), y[2].data(), y[3].data(), y[4].data()};
                fast.filterBlock (rows, channels, static_cast<int32_t> (n));
            }
            for (std::size_t t = 0; t < n && r % 2 == 1; ++t)
            {
                float column[5];
                for (int32_t c = 0; c < channels; ++c)
                    column[c] = y[c][t];
                fast.filterFrame (column, channels);
                // Crossfades are only sampled on the frame-by-frame runs, and at least one must be
                // seen there.
                faded = faded || fastProbe.crossfading();
                for (int32_t c = 0; c < channels; ++c)
                    y[c][t] = column[c];
            }
            for (std::size_t t = 0; t < n; ++t, ++frame)
                for (int32_t c = 0; c < channels; ++c)
                {
                    const float want = calls.filterSample (x[c][t], c);
                    ASSERT_TRUE (sameBits (y[c][t], want))
                        << "frame " << frame << ", channel " << c << ": " << y[c][t]
                        << " instead of " << want;
                }
            // Besides the outputs, the fade gain, the path choice and all section memory must
            // agree after every run.
            ASSERT_TRUE (sameBits (fastProbe.crossfadeGain(), callsProbe.crossfadeGain()))
                << "frame " << frame;
            ASSERT_EQ (fastProbe.crossfading(), callsProbe.crossfading()) << "frame " << frame;
            for (int32_t side = 0; side < 2; ++side)
                for (int32_t c = 0; c < channels; ++c)
                    for (int32_t k = 0; k < CutFilter::kSections; ++k)
                        ASSERT_TRUE (sameBits (fastProbe.sectionState (side, c, k, 0),
                                               callsProbe.sectionState (side, c, k, 0)) &&
                                     sameBits (fastProbe.sectionState (side, c, k, 1),
                                               callsProbe.sectionState (side, c, k, 1)))
                            << "frame " << frame << ": side " << side << ", channel " << c
                            << ", section " << k;
        }
        EXPECT_TRUE (faded);
        // The last switch turns both sides off at frame 15000, and by frame 26000 that fade has
        // ended.
        EXPECT_FALSE (fastProbe.crossfading());
    }
}
