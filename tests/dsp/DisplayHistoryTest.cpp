// Display history: geometry per sample rate and span, point gating and wrap, publish cadence,
// published levels, rescale, and the elapsed-time hand-over between threads.
#include "DisplayHistory.h"
#include "DisplayHistoryProbe.h"
#include "ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Dsp;

namespace
{
// These are the int32 saturation limits expected when a span or rate is out of range.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinCount = std::numeric_limits<int32_t>::min();

// Feeds one detector value per channel for count samples.
void feed (DisplayHistory& h, const std::vector<float>& values, int32_t count)
{
    // One call per sample, each reading one detector value per channel.
    for (int32_t i = 0; i < count; ++i)
        h.collectDetector (values.data());
}

int32_t writeIndex (DisplayHistory& h)
{
    // Reads the write index through the same accessor the reader thread uses.
    return DisplayHistory::readWriteIndex (h.historyWriteIndexAddress());
}

// Each channel is a constant level for one sample; the trackers see its magnitude.
struct Buffers
{
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
    explicit Buffers (const std::vector<float>& levels)
    {
        // Stores each level negated, one sample per channel, so the trackers must take magnitudes.
        for (float v : levels)
            data.push_back ({-v});
        for (auto& row : data)
            rows.push_back (row.data());
    }
};
} // namespace

TEST (DisplayHistory, GeometryFollowsSampleRateAndSpan)
{
    struct Case
    {
        float fs;   // 0: never set
        float span; // < 0: never set
        int32_t publishInterval;
        int32_t samplesPerPoint;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected values follow publishInterval = fs / 60 and samplesPerPoint = fs × span / 288,
    // truncated, where 288 is kPoints as the wrap case shows. So 44100 × 10 / 288 = 1531.25 gives
    // 1531, and 48000 × 4 / 288 = 666.67 gives 666.
    const Case cases[] = {
        {0.0f, -1.0f, 735, 1531}, // usable before the first sample rate, as for 44100 Hz and 10 s
        {44100.0f, 10.0f, 735, 1531},
        {44100.0f, 4.0f, 735, 612},
        {48000.0f, 10.0f, 800, 1666},
        {48000.0f, 4.0f, 800, 666},
        {96000.0f, 10.0f, 1600, 3333},
        {44100.0f, 0.0f, 735, 0},
        // Spans or rates beyond int32 saturate instead of converting out of range.
        {44100.0f, inf, 735, kMaxCount},
        {44100.0f, nan, 735, kMaxCount},
        {44100.0f, 1e30f, 735, kMaxCount},
        {44100.0f, -inf, 735, kMinCount},
        {inf, 10.0f, kMaxCount, kMaxCount},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.fs << " Hz, " << tc.span << " s");
        DisplayHistory h;
        // A rate of 0 means the rate is never set. The span is skipped only for finite negatives,
        // so −inf and NaN still reach setSpan.
        if (tc.fs > 0.0f)
            h.setSampleRate (tc.fs);
        if (!(tc.span < 0.0f && std::isfinite (tc.span)))
            h.setSpan (tc.span);
        const DisplayHistoryProbe probe{h};
        EXPECT_EQ (probe.publishInterval(), tc.publishInterval);
        EXPECT_EQ (probe.samplesPerPoint(), tc.samplesPerPoint);
    }

    // A span set before the rate takes effect with it.
    DisplayHistory h;
    h.setSpan (4.0f);
    h.setSampleRate (48000.0f);
    EXPECT_EQ (DisplayHistoryProbe{h}.samplesPerPoint(), 666);
}

TEST (DisplayHistory, PointsAreWrittenWhenLoudOrForced)
{
    struct Case
    {
        const char* name;
        std::vector<float> detector;
        bool forcePush;
        bool written;
        float min, max;
    };
    // A detector magnitude of 0.001 is not written without forcing, while 0.0011 is. The loud and
    // silent cases expect a written min of at most 1 and a max of at least 1e-25.
    const Case cases[] = {
        {"quiet, not forced", {0.001f}, false, false, 0.0f, 0.0f},
        {"quiet, forced", {0.001f}, true, true, 0.001f, 0.001f},
        {"just above -60 dB", {-0.0011f}, false, true, 0.0011f, 0.0011f},
        {"one loud channel", {2.0f}, false, true, 1.0f, 2.0f},
        {"two channels", {0.3f, -0.6f}, false, true, 0.3f, 0.6f},
        {"silent, forced", {0.0f, 0.0f}, true, true, 0.0f, 1e-25f},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        DisplayHistory h;
        h.setSampleRate (44100.0f);
        h.setSpan (10.0f);
        h.setDetectorChannels (static_cast<int32_t> (tc.detector.size()));
        h.setForcePush (tc.forcePush);
        // At 44100 Hz and 10 s, 1531 samples make one point, so after 1530 samples no point is
        // finished.
        feed (h, tc.detector, 1530);
        EXPECT_EQ (writeIndex (h), 0) << "the point ends on its 1531st sample";
        feed (h, tc.detector, 1);
        EXPECT_EQ (writeIndex (h), tc.written ? 1 : 0);
        // Point 0 is read back either way; when nothing was written it stays 0.
        EXPECT_EQ (DisplayHistory::readPoint (h.historyMinAddress(), 0), tc.min);
        EXPECT_EQ (DisplayHistory::readPoint (h.historyMaxAddress(), 0), tc.max);
    }
}

TEST (DisplayHistory, WriteIndexWrapsAfterTheLastPoint)
{
    DisplayHistory h;
    h.setSampleRate (44100.0f);
    h.setSpan (0.0f); // every sample finishes a point
    h.setDetectorChannels (1);
    h.setForcePush (false);
    // 287 points fill indices 0 to 286.
    for (int32_t i = 0; i < 287; ++i)
        feed (h, {0.5f}, 1);
    EXPECT_EQ (writeIndex (h), 287);
    // The 288th point goes to index 287, and the index wraps to 0.
    feed (h, {0.75f}, 1);
    EXPECT_EQ (writeIndex (h), 0);
    EXPECT_EQ (DisplayHistory::readPoint (h.historyMaxAddress(), 287), 0.75f);
    feed (h, {0.25f}, 1);
    EXPECT_EQ (writeIndex (h), 1);
    EXPECT_EQ (DisplayHistory::readPoint (h.historyMaxAddress(), 0), 0.25f);
    EXPECT_EQ (DisplayHistory::readPoint (h.historyMaxAddress(), 1), 0.5f); // not yet overwritten
}

TEST (DisplayHistory, PublishesOncePerIntervalAtBlockEnds)
{
    struct Case
    {
        float fs;
        int32_t block;
        std::string pattern; // per block: 1 published
    };
    // Publication needs more samples than the interval since the last publication, and then the
    // count restarts from 0. At 44100 Hz, 512 + 512 = 1024 > 735 publishes on every second block.
    // A block of exactly 735 waits for the second block, and 100-sample blocks publish on the 8th,
    // at 800.
    const Case cases[] = {
        {44100.0f, 512, "010101"},           {44100.0f, 736, "111111"}, {44100.0f, 735, "010101"},
        {44100.0f, 100, "0000000100000001"}, {48000.0f, 800, "0101"},   {48000.0f, 4096, "111"},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.block << "-sample blocks at " << tc.fs << " Hz");
        DisplayHistory h;
        h.setSampleRate (tc.fs);
        std::string seen;
        for (std::size_t b = 0; b < tc.pattern.size(); ++b)
        {
            h.publish (tc.block);
            // dataReady is cleared by hand, as a consumer would, so each block's flag is read on
            // its own.
            seen += h.dataReady ? '1' : '0';
            h.dataReady = false;
        }
        EXPECT_EQ (seen, tc.pattern);
        const double expected =
            static_cast<double> (tc.block) * static_cast<double> (tc.pattern.size()) / tc.fs;
        // Elapsed time counts every sample, whether or not the block published; for the first case
        // that is 6 × 512 / 44100 s. Taking the time empties it.
        EXPECT_NEAR (DisplayHistory::takeElapsedTime (h.elapsedTimeAddress()), expected, 1e-6);
        EXPECT_EQ (DisplayHistory::takeElapsedTime (h.elapsedTimeAddress()), 0.0f);
    }
}

TEST (DisplayHistory, PublishedLevelsFollowTheChannelCount)
{
    struct Case
    {
        std::vector<float> levels;
        float min, max;
    };
    // With no channels the levels keep their starting values of 1e25 and 0. Two channels report
    // left and right as min and max; the other counts report the smallest and largest level.
    const Case cases[] = {
        {{}, 1e25f, 0.0f},
        {{0.4f}, 0.4f, 0.4f},
        {{0.9f, 0.2f}, 0.9f, 0.2f}, // two channels: left then right, not sorted
        {{0.5f, 0.1f, 0.7f}, 0.1f, 0.7f},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << tc.levels.size() << " channels");
        const int32_t n = static_cast<int32_t> (tc.levels.size());
        DisplayHistory h;
        h.setSampleRate (44100.0f);
        h.setInputChannels (n);
        h.setOutputChannels (n);
        Buffers in (tc.levels);
        h.trackInput (in.rows.data(), 0);
        h.trackOutput (in.rows.data(), 0);
        // 1000 samples exceed the 735-sample interval, so this single call publishes.
        h.publish (1000);
        ASSERT_TRUE (h.dataReady);
        EXPECT_EQ (h.inputMin, tc.min);
        EXPECT_EQ (h.inputMax, tc.max);
        EXPECT_EQ (h.outputMin, tc.min);
        EXPECT_EQ (h.outputMax, tc.max);
    }
}

TEST (DisplayHistory, GateLevelsTrackTheMostOpenOrWhileDuckingTheMostClosedGain)
{
    struct Case
    {
        bool duck;
        std::vector<std::vector<float>> gains; // per sample, one per envelope
        float min, max;
        float nextMin, nextMax; // the following period with the same gains throughout
    };
    // Without duck, each envelope's tracker keeps the largest gain of the period; with duck, the
    // smallest. Example with two envelopes and no duck: envelope 0 sees 0.1 then 0.3, and envelope
    // 1 sees 0.9 then 0.2. That gives 0.3 and 0.9, reported like two channels as min then max.
    const Case cases[] = {
        {false, {{0.2f}, {0.6f}, {0.4f}}, 0.6f, 0.6f, 0.4f, 0.4f},
        {false, {{1.5f}}, 1.0f, 1.5f, 1.0f, 1.5f}, // one envelope: min(level, 1), max(level, 1e-25)
        {false, {{0.1f, 0.9f}, {0.3f, 0.2f}}, 0.3f, 0.9f, 0.3f, 0.2f},
        {true, {{0.2f}, {0.6f}, {0.4f}}, 0.2f, 0.2f, 0.4f, 0.4f}, // restarts from 1.0 after
                                                                  // publication
        {true, {{0.5f, 0.8f}, {0.7f, 0.3f}}, 0.5f, 0.3f, 0.7f, 0.3f},
    };
    for (const Case& tc : cases)
    {
        const int32_t envelopes = static_cast<int32_t> (tc.gains[0].size());
        SCOPED_TRACE (testing::Message() << (tc.duck ? "duck, " : "") << envelopes << " envelopes");
        DisplayHistory h;
        h.setSampleRate (44100.0f);
        h.setGateChannels (envelopes);
        h.setDuck (tc.duck);
        h.publish (
            1000); // a fresh array starts at 0; the first publication sets each tracker's start
        for (const auto& sample : tc.gains)
            for (int32_t e = 0; e < envelopes; ++e)
                h.trackGate (sample.data(), e);
        h.publish (1000);
        EXPECT_EQ (h.gateMin, tc.min);
        EXPECT_EQ (h.gateMax, tc.max);
        // The next period holds only the last sample's gains. This shows the trackers restart
        // after each publication instead of carrying the old extreme.
        for (int32_t e = 0; e < envelopes; ++e)
            h.trackGate (tc.gains.back().data(), e);
        h.publish (1000);
        EXPECT_EQ (h.gateMin, tc.nextMin);
        EXPECT_EQ (h.gateMax, tc.nextMax);
    }
}

TEST (DisplayHistory, RescaleMultipliesTheWholeHistory)
{
    DisplayHistory h;
    h.setSampleRate (44100.0f);
    h.setSpan (0.0f);
    h.setDetectorChannels (2);
    // With span 0, 300 single-sample points wrap once past 288, so the last 12 overwrite the
    // start. Channel 0 varies while channel 1 stays at 0.002.
    for (int32_t i = 0; i < 300; ++i)
        feed (h, {0.01f * static_cast<float> (i % 50), 0.002f}, 1);
    std::vector<float> mins, maxs;
    for (int32_t i = 0; i < DisplayHistory::kPoints; ++i)
    {
        mins.push_back (DisplayHistory::readPoint (h.historyMinAddress(), i));
        maxs.push_back (DisplayHistory::readPoint (h.historyMaxAddress(), i));
    }
    EXPECT_FALSE (h.historyRescaled);
    // Rescaling by 10 multiplies every stored min and max and sets historyRescaled, but leaves the
    // write index alone.
    h.rescale (10.0f, 1.0f);
    EXPECT_TRUE (h.historyRescaled);
    for (int32_t i = 0; i < DisplayHistory::kPoints; ++i)
    {
        EXPECT_EQ (DisplayHistory::readPoint (h.historyMinAddress(), i), mins[i] * 10.0f) << i;
        EXPECT_EQ (DisplayHistory::readPoint (h.historyMaxAddress(), i), maxs[i] * 10.0f) << i;
    }
    // After 300 points on a 288-point history the write index is 12.
    EXPECT_EQ (writeIndex (h), 300 - 288);
}

TEST (DisplayHistory, ElapsedTimeTakenByAnotherThreadLosesNoSample)
{
    // At 1 Hz every one-sample block adds exactly 1 s, so the float sums stay exact.
    constexpr int kBlocks = 200000;
    DisplayHistory h;
    h.setSampleRate (1.0f);
    h.setSpan (0.0f);
    h.setDetectorChannels (1);
    // The writer only starts once the reader is running, so the two threads overlap.
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    double taken = 0.0;
    std::thread reader (
        [&]
        {
            started.store (true);
            float* accumulator = h.elapsedTimeAddress();
            int32_t* index = h.historyWriteIndexAddress();
            while (!done.load())
            {
                // Each take empties the accumulator. A sample counted twice, or lost between a
                // take and a publish, would make the total differ from kBlocks.
                taken += DisplayHistory::takeElapsedTime (accumulator);
                const int32_t i = DisplayHistory::readWriteIndex (index);
                EXPECT_GE (i, 0);
                EXPECT_LT (i, DisplayHistory::kPoints);
                // Every point written holds 1, so the reader may never see a max above 1 or an
                // index outside the history.
                EXPECT_LE (DisplayHistory::readPoint (h.historyMaxAddress(), i), 1.0f);
            }
        });
    while (!started.load())
        std::this_thread::yield();
    const float one = 1.0f;
    for (int b = 0; b < kBlocks; ++b)
    {
        h.collectDetector (&one);
        h.publish (1);
    }
    done.store (true);
    reader.join();
    // One last take after join collects whatever the final publications added.
    taken += DisplayHistory::takeElapsedTime (h.elapsedTimeAddress());
    EXPECT_EQ (taken, static_cast<double> (kBlocks));
}

// The peak meters run sixteen lanes at a time; they must give the bits of one sample after
// another, also for NaN, infinities, denormals and signed zeros, at every length and offset.
TEST (DisplayHistory, PeaksGiveTheBitsOfTheSampleBySampleMaximum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Builds 301 samples from a fixed linear congruential generator, so every run sees the same
    // data.
    std::vector<float> x (301);
    uint32_t state = 5;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        x[i] = static_cast<float> (static_cast<int32_t> (state)) * 4.6566e-10f * 0.1f;
    }
    const float specials[] = {nan, -0.0f, 1e-40f, -1e-39f, -inf, 0.75f, -nan};
    // Special values sit at indices 7, 48, 89 and so on up to 253, so different offsets and
    // lengths include or miss them.
    for (std::size_t k = 0; k < std::size (specials); ++k)
        x[7 + 41 * k] = specials[k];
    for (bool flush : {false, true})
    {
        // The same checks run with and without denormal flushing, and the reference below runs
        // under the same mode.
        std::optional<ScopedFlushDenormals> guard;
        if (flush)
            guard.emplace();
        // Starts include 0, 1e-25 and the denormal 1e-40. Lengths cover 0, the 16-lane width with
        // one either side, and longer runs.
        for (const float start : {1e-25f, 0.0f, 0.5f, 1e-40f})
            for (int32_t from : {0, 1, 3, 17})
                for (int32_t n : {0, 1, 15, 16, 17, 31, 33, 64, 200, 280})
                {
                    const float* rows[1] = {x.data()};
                    float peak = start;
                    DisplayHistoryProbe::trackPeaks (&peak, 1, rows, from, n);
                    float want = start;
                    for (int32_t s = from; s < from + n; ++s)
                    {
                        // The reference takes a magnitude only when it is strictly greater. So NaN
                        // never replaces the peak, and -0.0, whose magnitude is +0.0, never
                        // replaces a start of 0.
                        volatile float v = std::fabs (x[static_cast<std::size_t> (s)]);
                        if (v > want)
                            want = v;
                    }
                    // Bits are compared, not values, so 0.0 against -0.0, or two different NaNs,
                    // would count as different.
                    uint32_t got = 0, expected = 0;
                    std::memcpy (&got, &peak, 4);
                    std::memcpy (&expected, &want, 4);
                    EXPECT_EQ (got, expected) << "from " << from << ", " << n << " samples, start "
                                              << start << (flush ? ", flushed" : "");
                }
    }
}
