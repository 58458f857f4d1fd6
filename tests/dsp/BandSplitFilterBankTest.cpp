// Band-split bank: crossover design against the closed form, the allpass sum of each pair, measured
// sine gains of the whole ladder, memory rules, channel independence, stability at low sample
// rates, and the paired channels (on every kernel the processor offers) against a plain ladder bit
// for bit.
#include "BandSplitFilterBank.h"
#include "BandSplitFilterBankProbe.h"
#include "DspTestHelpers.h"
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace Dsp;
using namespace DspTest;

namespace
{
// The bank's own crossover frequencies, indexed 0 to BandSplitFilterBank::kCrossovers - 1, so the
// models below design their sections from the same values the bank uses.
const double* const kCrossovers = BandSplitFilterBank::crossoverFrequencies;

// The ladder's steady-state response at a constant gain, from textbook sections: each crossover is
// a pair of squared Butterworth sections (Linkwitz-Riley fourth order).
std::complex<double> ladderResponse (double hz, double fs, double g)
{
    // `high` and `y` carry from one crossover to the next; each starts at zero, but crossover 0
    // never reads them.
    std::complex<double> high;
    std::complex<double> y;
    for (int k = 0; k < BandSplitFilterBank::kCrossovers; ++k)
    {
        // Squaring one Butterworth response gives the fourth-order Linkwitz-Riley low-pass; the
        // high-pass below is squared the same way.
        const std::complex<double> lp =
            std::pow (response (butterworth (kCrossovers[k], fs, false), hz, fs), 2);
        const std::complex<double> hp =
            std::pow (response (butterworth (kCrossovers[k], fs, true), hz, fs), 2);
        // Crossover 0 low-passes the gained input; each later crossover low-passes the previous
        // crossover's output `y`.
        const std::complex<double> low = k == 0 ? lp * g : lp * y;
        // Crossover 0 high-passes the raw input; each later one high-passes this crossover's low
        // band plus the previous high band.
        high = k == 0 ? hp : hp * (low + high);
        // Only the high band takes the gain. Trace g = 0: at k = 0, low = lp·0 = 0 and y = 0·hp +
        // 0 = 0; at every later k, low = lp·0 = 0 and y = 0·high + 0 = 0. A closed gate therefore
        // gives silence, which ClosedGainSilencesTheOutput expects from rest.
        y = g * high + low;
    }
    return y;
}

// Half a second of one sine through a one-channel bank at a constant gain. The fit also receives
// length / 2, for example 24000 of 48000 samples at 48 kHz.
double measuredDb (double hz, double fs, float g)
{
    BandSplitFilterBank bank;
    bank.setSampleRate (fs);
    bank.setChannels (1);
    const std::size_t length = static_cast<std::size_t> (fs / 2);
    const std::vector<float> x = sine (hz, fs, length);
    std::vector<float> y (length);
    for (std::size_t n = 0; n < length; ++n)
        bank.processSample (x[n], 0, g, &y[n]);
    return toDb (fittedAmplitude (y, length / 2, hz, fs));
}

// The ladder as the algorithm states it, one channel at a time in plain doubles, with memory of its
// own laid out as [channel][section][s1, s2].
class PlainLadder
{
public:
    // One zeroed block of kSections × 2 doubles per channel, laid out as [channel][section][s1,
    // s2].
    explicit PlainLadder (int32_t channels)
        : memory (static_cast<std::size_t> (channels * BandSplitFilterBank::kSections * 2), 0.0)
    {
    }

    // Takes its coefficients and its count of active crossovers from the bank through the probe.
    // The two ladders then differ only in how they compute, and the outputs can be compared bit
    // for bit.
    float run (const BandSplitFilterBank& bank, int32_t channel, float x, float gain)
    {
        const BandSplitFilterBankProbe probe{bank};
        const double g = gain;
        const double in = x;
        // With no crossover in use, the ladder reduces to the gain alone, in double, rounded once
        // to float.
        if (probe.activeCrossovers() == 0)
            return static_cast<float> (g * in);
        double* m =
            &memory[static_cast<std::size_t> (channel * BandSplitFilterBank::kSections * 2)];
        double low = 0.0, high = 0.0, y = 0.0;
        for (int32_t k = 0; k < probe.activeCrossovers(); ++k)
        {
            // Each crossover owns four sections, eight doubles: two low-pass sections at t[0..3]
            // and two high-pass sections at t[4..7]. For crossover k, sections 4k and 4k+1 are
            // low-pass and sections 4k+2 and 4k+3 are high-pass.
            double* t = m + k * 8;
            low = twice (probe.lowPass (k), k == 0 ? g * in : y, t);
            // Uses the `low` just computed on the line above and the `high` left by the previous
            // crossover, so these two lines cannot swap.
            high = twice (probe.highPass (k), k == 0 ? in : low + high, t + 4);
            y = g * high + low;
        }
        // The only rounding to float happens here; every step before it stays in double.
        return static_cast<float> (y);
    }

    double state (int32_t channel, int32_t section, int32_t which) const
    {
        return memory[static_cast<std::size_t> (
            (channel * BandSplitFilterBank::kSections + section) * 2 + which)];
    }

private:
    // A transposed direct form II step. The parentheses fix the order of the additions, which the
    // bank has to match for the results to agree bit for bit.
    static double section (const BiquadCoefficients& c, double v, double* st)
    {
        const double y = c.b0 * v + st[0];
        st[0] = (c.b1 * v - c.a1 * y) + st[1];
        st[1] = c.b2 * v - c.a2 * y;
        return y;
    }
    // Two passes of the same coefficients, each with its own s1 and s2, give the squared response
    // of one Linkwitz-Riley half.
    static double twice (const BiquadCoefficients& c, double v, double* st)
    {
        return section (c, section (c, v, st), st + 2);
    }

    std::vector<double> memory;
};

// 4000 frames at gain 0.7 leave nonzero memory in every section of each channel. The channels are
// interleaved frame by frame, as a host would run them.
void fillWithNoise (BandSplitFilterBank& bank, int32_t channels, uint32_t seed)
{
    Noise noise (seed);
    float out = 0.0f;
    for (int n = 0; n < 4000; ++n)
        for (int32_t c = 0; c < channels; ++c)
            bank.processSample (noise.next(), c, 0.7f, &out);
}
} // namespace

TEST (BandSplitFilterBank, CrossoversAreButterworthPairsThatSumToAllpass)
{
    // The default design is checked through this bank at the 44100 Hz step of the loop, since no
    // rate is ever set on it.
    BandSplitFilterBank fresh; // designed for 44100 Hz before any sample rate is given
    EXPECT_EQ (BandSplitFilterBankProbe{fresh}.sampleRate(), 44100.0);
    for (double fs : {44100.0, 48000.0, 96000.0, 22050.0})
    {
        BandSplitFilterBank set;
        set.setSampleRate (fs);
        const BandSplitFilterBankProbe probe{fs == 44100.0 ? fresh : set};
        // All five crossovers sit below 0.45 fs at each of these rates, even at 22050 Hz.
        ASSERT_EQ (probe.activeCrossovers(), 5);
        for (int32_t k = 0; k < 5; ++k)
        {
            SCOPED_TRACE (testing::Message() << "crossover " << k << " at " << fs << " Hz");
            const Section lp = asSection (probe.lowPass (k));
            const Section hp = asSection (probe.highPass (k));
            const Section lpRef = butterworth (kCrossovers[k], fs, false);
            const Section hpRef = butterworth (kCrossovers[k], fs, true);
            const double* got[] = {&lp.b0, &lp.b1, &lp.b2, &lp.a1, &lp.a2,
                                   &hp.b0, &hp.b1, &hp.b2, &hp.a1, &hp.a2};
            const double* want[] = {&lpRef.b0, &lpRef.b1, &lpRef.b2, &lpRef.a1, &lpRef.a2,
                                    &hpRef.b0, &hpRef.b1, &hpRef.b2, &hpRef.a1, &hpRef.a2};
            // The tolerance is relative to each reference coefficient, 1e-10 of its size.
            for (int i = 0; i < 10; ++i)
                EXPECT_NEAR (*got[i], *want[i], 1e-10 * std::fabs (*want[i]))
                    << "coefficient " << i;

            // At its crossover, each single Butterworth section is 3 dB down, so the squared pair
            // is 6 dB down and the two halves match there.
            EXPECT_NEAR (std::abs (response (lp, kCrossovers[k], fs)), std::sqrt (0.5), 1e-9);
            EXPECT_NEAR (std::abs (response (hp, kCrossovers[k], fs)), std::sqrt (0.5), 1e-9);
            // A geometric sweep from 5 Hz in 10 % steps. Up to Nyquist, the squared low-pass plus
            // the squared high-pass must have unit magnitude, which is the allpass property.
            for (double hz = 5.0; hz < fs / 2; hz *= 1.1)
            {
                const std::complex<double> sum =
                    std::pow (response (lp, hz, fs), 2) + std::pow (response (hp, hz, fs), 2);
                ASSERT_NEAR (std::abs (sum), 1.0, 1e-9) << hz << " Hz";
            }
        }
    }
}

TEST (BandSplitFilterBank, SineGainsOfTheWholeBankStayInsideTheirEnvelope)
{
    struct Case
    {
        float g;
        double hz;
        // Bounds in dB for the measured gain relative to toDb(g). For example, g = 0.5 at f1 must
        // measure between 1.10 and 1.30 dB below toDb(0.5).
        double lowDb, highDb; // gain relative to g
    };
    const double f0 = kCrossovers[0], f1 = kCrossovers[1], f2 = kCrossovers[2], f3 = kCrossovers[3],
                 f4 = kCrossovers[4];
    // The envelope of the design plus 0.005 dB for the sine fit.
    const Case cases[] = {
        {1.0f, 20.0, -0.02, 0.02},  {1.0f, 50.0, -0.02, 0.02},  {1.0f, f0, 0.0, 0.02},
        {1.0f, f1, -2.575, -2.495}, {1.0f, f2, -2.575, -2.495}, {1.0f, f3, -2.575, -2.495},
        {1.0f, f4, -2.575, -2.495}, {0.5f, 20.0, -0.02, 0.02},  {0.5f, f1, -1.30, -1.10},
        {0.5f, f2, -1.30, -1.10},   {0.5f, f3, -1.30, -1.10},   {0.5f, f4, -1.30, -1.10},
        {0.1f, f1, -0.40, -0.20},   {0.1f, f4, -0.40, -0.20},
    };
    for (double fs : {44100.0, 48000.0, 96000.0})
    {
        for (const Case& tc : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << "g " << tc.g << ", " << tc.hz << " Hz at " << fs << " Hz");
            const double relative = measuredDb (tc.hz, fs, tc.g) - toDb (tc.g);
            EXPECT_GE (relative, tc.lowDb);
            EXPECT_LE (relative, tc.highDb);
            // The float bank and the double model must also agree within 0.002 dB at each case.
            const double model = toDb (std::abs (ladderResponse (tc.hz, fs, tc.g))) - toDb (tc.g);
            EXPECT_NEAR (relative, model, 0.002); // float samples and the fit
        }
        // Never more than 0.09 dB above unity anywhere below 0.45 fs.
        for (double hz = 10.0; hz < 0.45 * fs; hz *= 1.01)
            ASSERT_LE (toDb (std::abs (ladderResponse (hz, fs, 1.0))), 0.09)
                << hz << " Hz at " << fs;
    }
}

TEST (BandSplitFilterBank, ClosedGainSilencesTheOutput)
{
    BandSplitFilterBank bank;
    bank.setSampleRate (48000.0);
    bank.setChannels (2);
    Noise noise (5);
    float out = 1.0f;
    for (int n = 0; n < 2000; ++n)
    {
        // From rest, a zero gain gives an output of exactly zero, as the trace in ladderResponse
        // shows.
        bank.processSample (noise.next(), 0, 0.0f, &out);
        ASSERT_EQ (out, 0.0f) << "sample "
                              << n; // from rest nothing leaks past the gained low-passes
    }
    // Only channel 0 is excited; it then runs one second at 48 kHz with the gate closed.
    fillWithNoise (bank, 1, 9);
    float last = 1.0f;
    for (int n = 0; n < 48000; ++n)
        bank.processSample (noise.next(), 0, 0.0f, &last);
    // With the input still running, only the ringing of the low-passes remains, and it dies away.
    EXPECT_LT (std::fabs (last), 1e-6f);
}

TEST (BandSplitFilterBank, SetChannelsClearsTheMemorySetSampleRateKeepsIt)
{
    struct Case
    {
        const char* name;
        void (*change) (BandSplitFilterBank&);
        bool cleared;
    };
    const Case cases[] = {
        {"same channel count", [] (BandSplitFilterBank& b) { b.setChannels (2); }, true},
        {"new channel count", [] (BandSplitFilterBank& b) { b.setChannels (3); }, true},
        {"sample rate", [] (BandSplitFilterBank& b) { b.setSampleRate (96000.0); }, false},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        BandSplitFilterBank bank;
        bank.setChannels (2);
        fillWithNoise (bank, 2, 1);
        tc.change (bank);
        bool silent = true;
        for (int n = 0; n < 100; ++n)
            for (int32_t c = 0; c < 2; ++c)
            {
                float out = 0.0f;
                // Zero input at unity gain: any nonzero output can come only from memory that
                // survived the change.
                bank.processSample (0.0f, c, 1.0f, &out);
                silent = silent && out == 0.0f;
            }
        EXPECT_EQ (silent, tc.cleared);
    }
}

TEST (BandSplitFilterBank, ChannelsAreIndependent)
{
    BandSplitFilterBank alone;
    BandSplitFilterBank together;
    alone.setChannels (2);
    together.setChannels (2);
    Noise left (21);
    Noise right (22);
    for (int n = 0; n < 5000; ++n)
    {
        const float x = left.next();
        // The gain toggles every 100 samples between 1 and 0.25, so channel 0 sees gate movement
        // as well.
        const float gain = (n / 100) % 2 == 0 ? 1.0f : 0.25f;
        float a = 0.0f, b = 0.0f, other = 0.0f;
        alone.processSample (x, 0, gain, &a);
        // Channel 1 runs before channel 0 within the frame. Its activity must leave channel 0's
        // bits untouched, and memcmp also tells +0 from -0.
        together.processSample (right.next(), 1, 0.5f, &other);
        together.processSample (x, 0, gain, &b);
        ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << n;
    }
}

TEST (BandSplitFilterBank, CrossoversNearNyquistAreLeftOutAndTheRestStaysStable)
{
    struct Case
    {
        double fs;
        int32_t active;
    };
    // Crossovers at or above 0.45 fs drop out from the top.
    const Case cases[] = {{96000.0, 5}, {32000.0, 5}, {22050.0, 5}, {14220.0, 5}, {14200.0, 4},
                          {8000.0, 4},  {4500.0, 3},  {1000.0, 2},  {100.0, 0}};
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.fs << " Hz");
        BandSplitFilterBank bank;
        bank.setSampleRate (tc.fs);
        bank.setChannels (2);
        EXPECT_EQ (BandSplitFilterBankProbe{bank}.activeCrossovers(), tc.active);

        Noise noise (17);
        float peak = 0.0f;
        for (int n = 0; n < 20000; ++n)
        {
            const float gain = 0.5f + 0.5f * noise.next(); // a rough, fast-moving gate gain
            for (int32_t c = 0; c < 2; ++c)
            {
                const float x = noise.next();
                float out = 0.0f;
                bank.processSample (x, c, gain, &out);
                ASSERT_TRUE (std::isfinite (out)) << "sample " << n;
                if (tc.active == 0)
                {
                    // With no crossover, the bank's output must be the float product gain · x
                    // exactly.
                    ASSERT_EQ (out, gain * x); // nothing left to split: the gain alone
                }
                peak = std::fmax (peak, std::fabs (out));
            }
        }
        // A loose bound on the output peak with a fast-moving gain: stability here means finite
        // output and no growth.
        EXPECT_LT (peak, 8.0f);
    }
}

namespace
{
enum class Call
{
    // Successive runs cycle through these three calls (run r uses call r % 3), so one bank's
    // memory passes between all three entry points.
    kBlock,  // processBlock over the run
    kPair,   // processPair frame by frame, processSample for an odd last channel
    kSample, // processSample channel by channel
};

// Whole: every frame in one block. Chunked: runs of each length in turn, through the block, pair
// and per-channel calls in turn, on the same memory. Outputs are compared at every frame, the
// memory after every run.
void expectPlainLaddersBits (double fs, int32_t channels, bool chunked, bool wide)
{
    BandSplitFilterBank bank;
    // Chosen before the rate and channels are set; setWide falls back to the pair code when the
    // processor has no AVX.
    BandSplitFilterBankProbe::setWide (bank, wide);
    bank.setSampleRate (fs);
    bank.setChannels (channels);
    const BandSplitFilterBankProbe probe{bank};
    PlainLadder plain (channels);
    // The seed depends on the channel count, so each count sees a different noise sequence.
    Noise noise (static_cast<uint32_t> (channels * 7 + 1));
    const std::vector<int> runs = runLengths (chunked);
    int frame = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        const Call call = static_cast<Call> (r % 3);
        const auto n = static_cast<std::size_t> (runs[r]);
        // Five rows are always allocated, the largest channel count tested; `gain` and `y` copy
        // the shape of `x`.
        std::vector<std::vector<float>> x (5, std::vector<float> (n)), gain = x, y = x;
        for (std::size_t t = 0; t < n; ++t)
            for (int32_t c = 0; c < channels; ++c)
            {
                // Noise with tiny samples, under a gate that closes now and then.
                const int at = frame + static_cast<int> (t);
                // At one frame in 61, staggered by channel, the input is 1e-39f. That is below the
                // smallest normal float, so subnormal inputs reach the sections.
                x[c][t] = at % 61 == c ? 1e-39f : noise.next();
                // The gate closes for 37 frames in every 148, staggered by channel. For channel 0,
                // frames 0–36 and 148–184 are closed and frames 37–147 are open.
                gain[c][t] = (at / 37 + c) % 4 == 0 ? 0.0f : 0.5f + 0.5f * noise.next();
            }
        if (call == Call::kBlock)
        {
            const float* in[5];
            const float* g[5];
            float* out[5];
            // In place when chunked.
            for (int32_t c = 0; c < 5; ++c)
            {
                // Chunked block calls run in place: y[c] is both input and output.
                if (chunked)
                    y[c] = x[c];
                in[c] = chunked ? y[c].data() : x[c].data();
                g[c] = gain[c].data();
                out[c] = y[c].data();
            }
            bank.processBlock (in, g, out, channels, runs[r]);
        }
        for (std::size_t t = 0; t < n && call != Call::kBlock; ++t)
        {
            int32_t c = 0;
            // Pairs are (0,1), (2,3) and so on. The loop leaves c at the first channel without a
            // partner, which the loop after it runs through processSample.
            for (; call == Call::kPair && c + 1 < channels; c += 2)
            {
                const float xs[2] = {x[c][t], x[c + 1][t]};
                const float gs[2] = {gain[c][t], gain[c + 1][t]};
                float ys[2];
                bank.processPair (c, xs, gs, ys);
                y[c][t] = ys[0];
                y[c + 1][t] = ys[1];
            }
            for (; c < channels; ++c)
                bank.processSample (x[c][t], c, gain[c][t], &y[c][t]);
        }
        // The plain ladder runs only after the bank has finished the run. It keeps its own memory,
        // so the comparison still follows the same order, frame by frame and channel by channel.
        for (std::size_t t = 0; t < n; ++t, ++frame)
            for (int32_t c = 0; c < channels; ++c)
            {
                const float want = plain.run (bank, c, x[c][t], gain[c][t]);
                ASSERT_TRUE (sameBits (y[c][t], want))
                    << "frame " << frame << ", channel " << c << ", call " << int (call) << ": "
                    << y[c][t] << " instead of " << want;
            }
        // Memory is compared at the end of every run. Chunked runs therefore check the state
        // mid-stream, at each switch between the calls.
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t k = 0; k < BandSplitFilterBank::kSections; ++k)
                for (int32_t which = 0; which < 2; ++which)
                    ASSERT_TRUE (
                        sameBits (probe.sectionState (c, k, which), plain.state (c, k, which)))
                        << "after frame " << frame << ": channel " << c << ", section " << k
                        << ", s" << which + 1;
    }
}
} // namespace

// On the baseline pair code, and on every kernel chosen at run time that this processor offers.
TEST (BandSplitFilterBank, BlocksAndPairsGiveThePlainLaddersBits)
{
    // The pair code is always checked; the AVX kernel is added only where the processor reports
    // it.
    std::vector<bool> kernels = {false};
    if (bandSplitWideAvailable())
        kernels.push_back (true);
    else
        std::printf ("No AVX here: only the pair code is checked.\n");
    // 5, 4, 3, 2, 1 and no crossovers in use; odd counts leave a channel without a partner.
    for (bool wide : kernels)
        for (double fs : {48000.0, 8000.0, 2000.0, 1000.0, 300.0, 100.0})
            for (int32_t channels = 1; channels <= 5; ++channels)
                for (bool flush : {false, true})
                    for (bool chunked : {false, true})
                    {
                        SCOPED_TRACE (testing::Message()
                                      << (wide ? "AVX, " : "pairs, ") << fs << " Hz, " << channels
                                      << " channels" << (flush ? ", denormals flushed" : "")
                                      << (chunked ? ", chunked" : ", whole"));
                        // The guard is created only when `flush` is set, and it lives exactly as
                        // long as this one check.
                        std::optional<ScopedFlushDenormals> guard;
                        if (flush)
                            guard.emplace();
                        expectPlainLaddersBits (fs, channels, chunked, wide);
                    }
}
