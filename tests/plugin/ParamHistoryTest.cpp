// The undo and redo store: commit interval, the snapshot ring, and the undo, redo and
// new-change rules, over a small live array.
#include "ParamHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{

constexpr int32_t kValues = 3;

struct Fixture
{
    explicit Fixture (int32_t snapshots = 64, float sampleRate = 44100.f)
        : history (snapshots, kValues)
    {
        history.setTarget (live.data());
        history.setInterval (sampleRate);
    }
    // A change recorded at once, whatever the interval.
    void record (float first)
    {
        live[0] = first;
        history.commit (0, true);
    }

    std::array<float, kValues> live{0.f, 0.5f, 1.f};
    ParamHistory history;
};

TEST (ParamHistory, IntervalIsThreeSecondsOfAudio)
{
    struct Case
    {
        float sampleRate;
        int32_t interval;
    };
    const Case cases[] = {
        {44100.f, 132300},
        {48000.f, 144000},
        {96000.f, 288000},
        {0.f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-48000.f, 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
    {
        Fixture f (64, c.sampleRate);
        EXPECT_EQ (f.history.getCommitInterval(), c.interval) << c.sampleRate;
        EXPECT_EQ (f.history.getElapsedSamples(), 0);
    }
}

TEST (ParamHistory, ChangesGatherUntilTheIntervalHasPassed)
{
    Fixture f;
    constexpr int32_t block = 512;
    int64_t elapsed = 0;
    int64_t lastRecorded = 0;
    int recordings = 0;
    // A value that changes in every block is recorded at block ends, more than 132300 apart.
    for (int b = 0; b < 2000; ++b)
    {
        f.live[1] = static_cast<float> (b) / 2000.f;
        int32_t before = f.history.getPosition();
        f.history.commit (block, false);
        elapsed += block;
        if (f.history.getPosition() != before)
        {
            EXPECT_GE (elapsed - lastRecorded, 132301) << "block " << b;
            lastRecorded = elapsed;
            ++recordings;
        }
    }
    // 1024000 samples: a recording every 259 blocks (132608 samples), seven in all.
    EXPECT_EQ (recordings, 7);
}

TEST (ParamHistory, QuietTimeKeepsCountingAndTheNextChangeIsRecordedAtOnce)
{
    Fixture f;
    f.history.commit (200000, false); // nothing changed: nothing recorded
    EXPECT_EQ (f.history.getPosition(), 0);
    EXPECT_EQ (f.history.getElapsedSamples(), 200000);
    f.live[2] = 0.25f;
    f.history.commit (64, false);
    EXPECT_EQ (f.history.getPosition(), 1);
    EXPECT_EQ (f.history.getElapsedSamples(), 0);
}

TEST (ParamHistory, TheCounterSaturatesInsteadOfWrapping)
{
    Fixture f;
    for (int i = 0; i < 5; ++i)
        f.history.commit (std::numeric_limits<int32_t>::max(), false);
    EXPECT_EQ (f.history.getElapsedSamples(), std::numeric_limits<int32_t>::max());
    f.live[0] = 0.75f;
    f.history.commit (1, false); // still above the interval: recorded
    EXPECT_EQ (f.history.getPosition(), 1);
}

TEST (ParamHistory, ForcedCommitWithoutChangeAndNaNRecordNothing)
{
    Fixture f;
    f.history.commit (0, true);
    EXPECT_EQ (f.history.getPosition(), 0);
    // A comparison with a not-a-number value counts as equal.
    f.live[1] = std::numeric_limits<float>::quiet_NaN();
    f.history.commit (0, true);
    EXPECT_EQ (f.history.getPosition(), 0);
}

TEST (ParamHistory, TheRingKeepsSixtyThreeUndoSteps)
{
    Fixture f;
    for (int i = 1; i <= 64; ++i)
        f.record (static_cast<float> (i));
    // The initial snapshot (0) is gone; the oldest left is change 1.
    for (int step = 63; step >= 1; --step)
    {
        f.history.undo();
        EXPECT_EQ (f.live[0], static_cast<float> (step)) << "after undo to " << step;
    }
    f.history.undo(); // at the oldest: copies it again
    EXPECT_EQ (f.live[0], 1.f);
    EXPECT_EQ (f.history.getPosition(), f.history.getOldest());
    for (int step = 2; step <= 64; ++step)
    {
        f.history.redo();
        EXPECT_EQ (f.live[0], static_cast<float> (step));
    }
    f.history.redo(); // at the newest: copies it again
    EXPECT_EQ (f.live[0], 64.f);
}

TEST (ParamHistory, ANewChangeAfterUndoCutsOffRedo)
{
    Fixture f;
    f.record (1.f);
    f.record (2.f);
    f.record (3.f);
    f.history.undo();
    f.history.undo();
    EXPECT_EQ (f.live[0], 1.f);
    f.record (9.f);
    f.history.redo(); // nothing beyond: the current snapshot again
    EXPECT_EQ (f.live[0], 9.f);
    f.history.undo();
    EXPECT_EQ (f.live[0], 1.f);
    f.history.undo();
    EXPECT_EQ (f.live[0], 0.f);
    f.history.undo();
    EXPECT_EQ (f.live[0], 0.f);
}

TEST (ParamHistory, UndoCopiesEveryValueBack)
{
    Fixture f;
    const std::array<float, kValues> before = f.live;
    f.live = {0.1f, 0.2f, 0.3f};
    f.history.commit (0, true);
    f.history.undo();
    EXPECT_EQ (f.live, before);
    f.history.redo();
    EXPECT_EQ (f.live, (std::array<float, kValues>{0.1f, 0.2f, 0.3f}));
}

} // namespace
