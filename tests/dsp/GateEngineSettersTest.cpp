// The gate engine's setters and time model: note values, sample counts, the threshold pair, the
// delay/force-release coupling, lookahead latency and fade, and the clamps on outside values.
#include "GateEngine.h"
#include "GateEngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Dsp;

namespace
{
// Outside values that the clamp tests feed in: NaN and both infinities must leave a finite,
// non-negative stored time.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The ceiling a saturated sample count holds at; adding to it, as force release does to the delay,
// must stay here rather than wrap negative.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
} // namespace

// Each lookup turns a note index and a tempo into milliseconds as beats times 60000 / tempo: index
// 14 at 120 bpm is one beat, 500 ms, and index 9 at 90 bpm is 0.3333 × 666.7 ≈ 222.2 ms. The off
// table sits one index lower, so its 13 and the plain table's 14 are both "1/4". Indices past
// either end clamp to the end value.
TEST (GateEngineSetters, NoteValuesFollowTheBeatTablesAndClampOutsideIndices)
{
    using Lookup = float (*) (int32_t, float);
    // Lookup is a plain function pointer, so the three lookups taken by address here must be
    // static members with the signature (index, tempo).
    struct Case
    {
        Lookup lookup;
        int32_t index;
        float tempo;
        // The expected result; the check allows a relative 1e-6 plus an absolute 1e-5, so the 0 ms
        // "off" rows still have a nonzero tolerance.
        float ms;
    };
    // clang-format off
    const Case cases[] = {
        {&GateEngine::noteValueBeats,         0, 120.0f,  15.6f},   // "1/128" is 0.0312 beats, not 1/32
        {&GateEngine::noteValueBeats,        14, 120.0f, 500.0f},   // "1/4"
        {&GateEngine::noteValueBeats,        20, 120.0f, 2000.0f},  // "1/1"
        {&GateEngine::noteValueBeats,         9,  90.0f, 222.2f},   // "1/12": 0.3333 beats
        {&GateEngine::noteValueBeatsWithOff,  0, 120.0f,   0.0f},   // "off"
        {&GateEngine::noteValueBeatsWithOff,  0,  33.0f,   0.0f},
        {&GateEngine::noteValueBeatsWithOff,  1, 120.0f,  31.25f},  // "1/64"
        {&GateEngine::noteValueBeatsWithOff, 13, 100.0f, 600.0f},   // "1/4"
        {&GateEngine::scrollNoteValueBeats,   6, 120.0f, 500.0f},   // "1/4"
        {&GateEngine::scrollNoteValueBeats,  18, 120.0f, 8000.0f},  // "4/1"
        {&GateEngine::noteValueBeats,        -4, 120.0f,  15.6f},   // clamped to "1/128"
        {&GateEngine::noteValueBeats,        21, 120.0f, 2000.0f},  // clamped to "1/1"
        {&GateEngine::noteValueBeatsWithOff, 99, 120.0f, 2000.0f},
        {&GateEngine::scrollNoteValueBeats,  -1, 120.0f, 125.0f},   // clamped to "1/16"
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_NEAR (c.lookup (c.index, c.tempo), c.ms, c.ms * 1e-6f + 1e-5f)
            << c.index << " at " << c.tempo;
}

// A time becomes rate × ms / 1000 rounded to nearest: 48000 × 15.6 / 1000 = 748.8 becomes 749,
// while 44100 × 0.01 / 1000 = 0.441 becomes 0.
TEST (GateEngineSetters, TimesBecomeRoundedSampleCounts)
{
    struct Case
    {
        float rate;
        float ms;
        int32_t samples;
    };
    // clang-format off
    const Case cases[] = {
        {44100.0f,   50.0f,  2205},
        {44100.0f,   30.0f,  1323},
        {48000.0f,   10.0f,   480},
        {48000.0f,   15.6f,   749},   // "1/128" at 120 bpm: 748.8 rounds up
        {48000.0f, 1000.0f, 48000},
        {44100.0f,    0.01f,    0},   // 0.441 samples round down
        {48000.0f,    0.0f,     0},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        // A fresh engine per case, so no count left from an earlier rate or time carries over.
        GateEngine engine;
        GateEngineProbe probe{engine};
        // The rate is set before the time, and the stored count must match what msToSamples gives
        // for the same milliseconds.
        engine.setSampleRate (c.rate);
        engine.setHoldOpenTime (c.ms);
        EXPECT_EQ (probe.holdOpenSamples(), c.samples) << c.ms << " ms at " << c.rate;
        EXPECT_EQ (engine.msToSamples (c.ms), c.samples) << c.ms << " ms at " << c.rate;
    }

    // The synchronised form goes through the same conversion.
    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setSampleRate (48000.0f);
    engine.setTempo (120.0f);
    // Note 0 of the plain table is "1/128", 15.6 ms at 120 bpm, so the synchronised hold open
    // lands on the same 749 samples as the row above.
    engine.setHoldOpenNotes (0);
    engine.setHoldOpenSync (true);
    EXPECT_EQ (probe.holdOpenSamples(), 749);
    // Hold closed reads note 0 as "off", so its count is 0 rather than 749.
    engine.setHoldClosedNotes (0);
    engine.setHoldClosedSync (true);
    EXPECT_EQ (probe.holdClosedSamples(), 0);
}

// Note setters take a float and truncate towards zero. NaN and negatives land on 0, while the top
// differs by table: 20 for attack, 19 (the "1/1" of the off table) for hold closed, and 18 ("4/1")
// for scroll.
TEST (GateEngineSetters, OutsideValuesAreClampedAndCountsSaturate)
{
    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setSampleRate (48000.0f);

    struct NoteCase
    {
        float index;
        int32_t attack, holdClosed, scroll;
    };
    // clang-format off
    const NoteCase notes[] = {
        {  -5.0f,  0,  0,  0},
        {  kNaN,   0,  0,  0},
        {   3.9f,  3,  3,  3},   // truncated towards zero
        {  19.5f, 19, 19, 18},
        {  1e9f,  20, 19, 18},
        {  kInf,  20, 19, 18},
    };
    // clang-format on
    for (const NoteCase& n : notes)
    {
        engine.setAttackNotes (n.index);
        engine.setHoldClosedNotes (n.index);
        engine.setScrollNotes (n.index);
        EXPECT_EQ (probe.attackNote(), n.attack) << n.index;
        EXPECT_EQ (probe.holdClosedNote(), n.holdClosed) << n.index;
        EXPECT_EQ (probe.scrollNote(), n.scroll) << n.index;
    }

    struct TimeCase
    {
        float ms;
        int32_t samples;
    };
    // Times below zero, NaN and minus infinity give 0 samples. Plus infinity and values too large
    // for a count saturate at kMaxCount. The stored milliseconds stay finite and non-negative
    // either way.
    const TimeCase times[] = {
        {-5.0f, 0}, {kNaN, 0}, {-kInf, 0}, {kInf, kMaxCount}, {1e30f, kMaxCount}};
    for (const TimeCase& t : times)
    {
        engine.setHoldOpenTime (t.ms);
        EXPECT_EQ (probe.holdOpenSamples(), t.samples) << t.ms;
        EXPECT_TRUE (std::isfinite (probe.holdOpenMs()));
        EXPECT_GE (probe.holdOpenMs(), 0.0f);
        EXPECT_EQ (engine.msToSamples (t.ms), t.samples) << t.ms;
    }

    // Force release on top of a saturated delay stays at the top instead of wrapping.
    engine.setDelayAttTime (kInf);
    // With the delay saturated, adding 48000 samples of force release must leave the sum at
    // kMaxCount.
    engine.setForceRelTime (1000.0f, 1.0f);
    EXPECT_EQ (probe.delayAttSamples(), kMaxCount);
    EXPECT_EQ (probe.forceRelSamples(), kMaxCount);
}

// Thresholds are stored as linear gains, 10^(dB/20): -30 dB is 0.0316 and -40 dB is 0.01. The
// threshold set last keeps its value and the other moves to meet it, so release never exceeds
// attack. Setting release to -5 dB above an attack of -30 dB lifts attack to 0.562, while setting
// attack to -20 dB above a release of 0.01 leaves release alone.
TEST (GateEngineSetters, TheThresholdJustSetWins)
{
    struct Step
    {
        bool attack; // else release
        float db;
        float attackAfter, releaseAfter;
    };
    // clang-format off
    const Step steps[] = {
        {true,  -30.0f, 0.0316228f, 0.0316228f},  // below the release threshold: pulls it down
        {false,  -5.0f, 0.562341f,  0.562341f},   // above the attack threshold: pushes it up
        {false, -40.0f, 0.562341f,  0.01f},
        {true,  -20.0f, 0.1f,       0.01f},
        {true,  -50.0f, 0.00316228f, 0.00316228f},
    };
    // clang-format on
    GateEngine engine;
    GateEngineProbe probe{engine};
    for (const Step& s : steps)
    {
        if (s.attack)
            engine.setAttackThreshold (s.db);
        else
            engine.setReleaseThreshold (s.db);
        // Tolerances are relative, 1e-5 of the expected gain.
        EXPECT_NEAR (probe.attackThreshold(), s.attackAfter, s.attackAfter * 1e-5f) << s.db;
        EXPECT_NEAR (probe.releaseThreshold(), s.releaseAfter, s.releaseAfter * 1e-5f) << s.db;
        EXPECT_LE (probe.releaseThreshold(), probe.attackThreshold());
    }
}

// Force release counts from the end of the delayed attack, so its sample count is the delay's
// count plus its own. 200 ms at 48 kHz is 9600, and with a 10 ms delay of 480 samples it becomes
// 10080.
TEST (GateEngineSetters, ForceReleaseCountsOnTopOfTheDelayedAttack)
{
    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setSampleRate (48000.0f);
    engine.setDelayAttTime (0.0f);

    // An on value of 0 switches force release off: the stored time reads 0 and the count equals
    // the delay alone.
    engine.setForceRelTime (200.0f, 0.0f);
    EXPECT_EQ (probe.forceRelTime(), 0.0f);
    EXPECT_EQ (probe.forceRelSamples(), probe.delayAttSamples()); // off

    engine.setForceRelTime (200.0f, 1.0f);
    EXPECT_EQ (probe.forceRelSamples(), 9600);

    engine.setDelayAttTime (10.0f);
    EXPECT_EQ (probe.delayAttSamples(), 480);
    EXPECT_EQ (probe.forceRelSamples(), 9600 + 480);

    // Synchronised, the note decides and the on value plays no part.
    engine.setTempo (120.0f);
    engine.setForceRelTime (200.0f, 0.0f);
    engine.setForceRelNotes (3); // "3/128": 0.0938 beats, 46.9 ms
    engine.setForceRelSync (true);
    // The table's 0.0938 beats at 500 ms a beat is 46.9 ms, or 2251.2 samples, rounded to 2251 and
    // added to the delay's 480.
    EXPECT_EQ (probe.forceRelSamples(), 2251 + 480);
    // Note 0 of force release is "off", which again leaves just the delay count.
    engine.setForceRelNotes (0); // "off"
    EXPECT_EQ (probe.forceRelSamples(), probe.delayAttSamples());
}

// Lookahead changes arm the fade (state -1) and set latencyChanged only when the effective
// milliseconds move. Storing a value that is not in effect, or reaching the same milliseconds
// another way, touches neither.
TEST (GateEngineSetters, OnlyAChangedEffectiveLookaheadArmsTheFadeAndRaisesTheLatencyFlag)
{
    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setTempo (100.0f);
    engine.setSampleRate (48000.0f);
    engine.setInputChannels (2);
    engine.updateAll();
    ASSERT_FALSE (engine.latencyChanged);
    ASSERT_EQ (probe.fadeState(), 0.0f);
    // A new tempo reaches the lookahead once it has held for 250 ms: until then nothing moves.
    auto holdTempo = [&engine, &probe]
    {
        EXPECT_FALSE (engine.latencyChanged);
        EXPECT_EQ (probe.fadeState(), 0.0f);
        // One silent buffer serves as both input channels and the only output.
        float silence[512] = {};
        const float* input[2] = {silence, silence};
        float* output[1] = {silence};
        // 24 blocks of 512 cover 12288 samples, past the 12000 that 250 ms takes at 48 kHz, yet
        // the flag must still be clear. The one-sample block after them is the call the steps rely
        // on to apply the held tempo.
        for (int32_t held = 0; held < 12000; held += 512)
            engine.processBlock (nullptr, input, output, 512);
        EXPECT_FALSE (engine.latencyChanged);
        engine.processBlock (nullptr, input, output, 1);
    };

    enum Action
    {
        kTime,
        kNotes,
        kSync,
        kTempo
    };
    struct Step
    {
        Action action;
        float value;
        bool changes;
        // Expected effective lookahead, capped at 10000 ms: "1/4" at 1 bpm would be 60 s. "1/1" (4
        // beats) at 24 bpm is 4 × 2500 = 10000 exactly, so that step changes nothing; at 30 bpm it
        // drops to 8000.
        float lookaheadMs;
    };
    // clang-format off
    const Step steps[] = {
        {kTime,   0.0f,  false,   0.0f},  // the value already in effect
        {kTime,  10.0f,  true,   10.0f},
        {kTime,  10.0f,  false,  10.0f},
        {kNotes, 13.0f,  false,  10.0f},  // stored, but not synchronised
        {kSync,   1.0f,  true,  600.0f},  // "1/4" at 100 bpm
        {kTempo, 100.0f, false, 600.0f},
        {kTempo, 120.0f, true,  500.0f},
        {kTime,  20.0f,  false, 500.0f},  // synchronised: the time plays no part
        {kTempo,  1.0f,  true,  10000.0f}, // capped: "1/4" at 1 bpm would be 60 s
        {kNotes, 19.0f,  false, 10000.0f}, // "1/1" at 1 bpm, still capped
        {kTempo, 24.0f,  false, 10000.0f}, // "1/1" at 24 bpm is exactly the cap
        {kTempo, 30.0f,  true,  8000.0f},
        {kSync,   0.0f,  true,   20.0f},
    };
    // clang-format on
    for (const Step& s : steps)
    {
        // The flag is cleared and updateAll run before each step, so every expectation sees only
        // what that step changed.
        engine.latencyChanged = false;
        engine.updateAll(); // cancels the fade armed by the step before
        switch (s.action)
        {
        case kTime:
            engine.setLookaheadTime (s.value);
            break;
        case kNotes:
            engine.setLookaheadNotes (s.value);
            break;
        case kSync:
            engine.setLookaheadSync (s.value != 0.0f);
            break;
        case kTempo:
            engine.setTempo (s.value);
            holdTempo();
            break;
        }
        SCOPED_TRACE (testing::Message() << "action " << s.action << " value " << s.value);
        EXPECT_EQ (engine.latencyChanged, s.changes);
        // After a change the fade sits at -1, armed to fall; otherwise it stays at 0.
        EXPECT_EQ (probe.fadeState(), s.changes ? -1.0f : 0.0f);
        EXPECT_FLOAT_EQ (probe.lookaheadMs(), s.lookaheadMs);
        // The published sample count follows msToSamples of the effective milliseconds.
        EXPECT_EQ (engine.lookaheadSamples(), engine.msToSamples (s.lookaheadMs));
    }

    // updateAll right after a change leaves the flag, cancels the fade and builds the ring at once.
    engine.setLookaheadTime (5.0f);
    // Right after the 5 ms change, updateAll keeps the raised flag but drops the armed fade. The
    // ring holds 240 samples of lookahead plus one.
    engine.updateAll();
    EXPECT_TRUE (engine.latencyChanged);
    EXPECT_EQ (probe.fadeState(), 0.0f);
    EXPECT_EQ (probe.ringLength(), 241);
}

// Bypass, trigger monitoring and click suppression each arm the fade only when their value
// changes. Setting false on a fresh engine, or a second true after updateAll, leaves the fade at
// 0, and none of them sets the latency flag.
TEST (GateEngineSetters, ModeSwitchesArmTheFadeOnlyOnChange)
{
    using Setter = void (GateEngine::*) (bool);
    for (Setter setter :
         {&GateEngine::setBypass, &GateEngine::setMonitorTrigger, &GateEngine::setSuppressClicks})
    {
        GateEngine engine;
        GateEngineProbe probe{engine};
        engine.setSampleRate (48000.0f);
        engine.updateAll();
        (engine.*setter) (false);
        EXPECT_EQ (probe.fadeState(), 0.0f);
        (engine.*setter) (true);
        EXPECT_EQ (probe.fadeState(), -1.0f);
        engine.updateAll();
        (engine.*setter) (true);
        EXPECT_EQ (probe.fadeState(), 0.0f);
        EXPECT_FALSE (engine.latencyChanged);
    }
}
