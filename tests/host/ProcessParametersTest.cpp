// Block processing through the bundle: automation at sample offsets, what the host's values
// become, the A and B sets with undo, redo and paste, the actions and the thresholds lock.
#include "ProcessorFixture.h"

#include <limits>

using namespace ParamIds;

namespace ProcessorTests
{
namespace
{

using namespace Steinberg;

// Range 0 dB: the output is the input times the output gain, which makes the gain audible.
void transparent (Processor& p)
{
    // One block is run so that the new range is in force before a test queues its own points.
    p.set (kTagRange, 1.0);
    p.run (1);
}

TEST (ProcessParameters, TheLastPointOfEachQueueIsApplied)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    transparent (p);
    // Three points in one queue, at offsets 0, 60 and 200: the test expects only the last, +6 dB,
    // to be stored and heard, not the -12 or +12 dB before it.
    p.set (kTagOutputGain, gainDb (-12.0), 0);
    p.set (kTagOutputGain, gainDb (12.0), 60);
    p.set (kTagOutputGain, gainDb (6.0), 200);
    p.runFor (0.5, tone (-20.0));
    EXPECT_EQ (p.state()[kTagOutputGain], asFloat (gainDb (6.0)));
    // The gain is measured over the last 0.2 s of the half second, long after the block that
    // carried the points.
    EXPECT_NEAR (p.gainOverLast (0.2), 6.0, 0.05);
}

TEST (ProcessParameters, AValueEqualToLastSeenIsStoredButNotApplied)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    transparent (p);
    p.set (kTagOutputGain, gainDb (6.0));
    p.runFor (0.3, tone (-20.0));
    ASSERT_FALSE (p.meters().empty());
    // The pointer comes from a delivered meter block and reaches into the processor's own array,
    // so the write below changes what the processor compares host values against.
    float* lastSeen = p.meters().back().lastSeen();
    // As the controller does once it has reported a value to the host.
    lastSeen[kTagOutputGain] = asFloat (gainDb (-6.0));
    // This value equals the one just written into lastSeen: the test expects it in the saved state
    // while the engine keeps the +6 dB gain.
    p.set (kTagOutputGain, gainDb (-6.0));
    p.runFor (0.3, tone (-20.0));
    EXPECT_EQ (p.state()[kTagOutputGain], asFloat (gainDb (-6.0)));
    EXPECT_NEAR (p.gainOverLast (0.2), 6.0, 0.05) << "the echo reached the engine";
    // A value that differs from lastSeen is applied as usual.
    p.set (kTagOutputGain, gainDb (-3.0));
    p.runFor (0.3, tone (-20.0));
    EXPECT_NEAR (p.gainOverLast (0.2), -3.0, 0.05);
}

TEST (ProcessParameters, HostValuesAreClampedAndNaNPointsSkipped)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    struct Case
    {
        const char* name;
        double sent;
        float stored;
    };
    // The cases run in order on one processor, so the NaN point leaves the 0 that "below 0"
    // stored; moving that case would change its expected value.
    const Case cases[] = {
        {"above 1", 5.0, 1.f},
        {"below 0", -3.0, 0.f},
        {"NaN keeps the last value", std::numeric_limits<double>::quiet_NaN(), 0.f},
        {"infinite", std::numeric_limits<double>::infinity(), 1.f},
    };
    for (const Case& c : cases)
    {
        p.set (kTagOutputGain, c.sent);
        p.run (1, tone (-20.0));
        EXPECT_EQ (p.state()[kTagOutputGain], c.stored) << c.name;
    }
}

TEST (ProcessParameters, HostBypassAndSelectorChangesAreSeen)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.run (20, tone (-20.0));
    ASSERT_FALSE (p.meters().empty());
    // Taken from a block delivered before the changes below; the checks read through it after one
    // more block, which only works while it points at live memory.
    float* lastSeen = p.meters().back().lastSeen();
    p.set (kTagBypass, 1.0);
    // A selector value of 0.75 is stored as 1, set B.
    p.set (kTagAB, 0.75);
    p.run (1);
    // The controller must not report the host's own automation back as an edit.
    EXPECT_EQ (lastSeen[kTagBypass], 1.f);
    EXPECT_EQ (lastSeen[kTagAB], 1.f);
    EXPECT_EQ (p.state()[kTagAB], 1.f);
}

TEST (ProcessParameters, TheSelectorDecidesOnceFromItsStoredValue)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    // Set B alone has 10 ms of lookahead; the latency tells which set runs.
    p.load ([] (std::vector<float>& v)
            { v[kTagLookaheadTime + 50] = asFloat (std::log (11.0) / std::log (1001.0)); });
    // At 48 kHz, B's 10 ms of lookahead is 480 samples of latency; set A reports 0.
    struct Case
    {
        double sent;
        float stored;
        uint32 latency;
    };
    // 0.49999999999 is 0.5 as a float32: both the selector and the set say B.
    const Case cases[] = {
        {0.5, 1.f, 480}, {0.49, 0.f, 0}, {0.49999999999, 1.f, 480}, {1.0, 1.f, 480}, {0.0, 0.f, 0}};
    for (const Case& c : cases)
    {
        // Each case leaves the selector where the next starts, and one block makes the choice take
        // effect before the latency is read.
        p.set (kTagAB, c.sent);
        p.run (1);
        EXPECT_EQ (p.state()[kTagAB], c.stored) << c.sent;
        EXPECT_EQ (p.plug->processor()->getLatencySamples(), c.latency) << c.sent;
    }
}

TEST (ProcessParameters, SwitchingAppliesTheWholeOtherSet)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.load (
        [] (std::vector<float>& v)
        {
            // Both sets get a range of 1 so the output gain alone decides the level; only set B,
            // 50 entries on, gets -9 dB.
            v[kTagRange] = v[kTagRange + 50] = 1.f;
            v[kTagOutputGain + 50] = asFloat (gainDb (-9.0));
        });
    p.runFor (0.3, tone (-20.0));
    // Set A is selected and keeps its default gain, so nothing is heard from B's -9 dB yet.
    EXPECT_NEAR (p.gainOverLast (0.2), 0.0, 0.05);
    p.set (kTagAB, 1.0);
    p.runFor (0.3, tone (-20.0));
    EXPECT_NEAR (p.gainOverLast (0.2), -9.0, 0.05);
    p.set (kTagAB, 0.0);
    p.runFor (0.3, tone (-20.0));
    EXPECT_NEAR (p.gainOverLast (0.2), 0.0, 0.05);
}

TEST (ProcessParameters, UndoAndRedoKeepToTheirSetAcrossASwitch)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    const float fresh = asFloat (gainDb (0.0));
    struct Step
    {
        const char* name;
        ParamID tag;
        double value;
        float setA;
        float setB;
    };
    // Each set keeps its own undo history: undo in B returns only B to its default, and after
    // switching back A can still undo and redo its +6 dB step.
    const Step steps[] = {
        {"A to +6 dB", kTagOutputGain, gainDb (6.0), asFloat (gainDb (6.0)), fresh},
        {"undo in A", kTagUndo, 1.0, fresh, fresh},
        {"redo in A", kTagRedo, 1.0, asFloat (gainDb (6.0)), fresh},
        {"switch to B", kTagAB, 1.0, asFloat (gainDb (6.0)), fresh},
        {"B to -6 dB", kTagOutputGain, gainDb (-6.0), asFloat (gainDb (6.0)),
         asFloat (gainDb (-6.0))},
        {"undo in B", kTagUndo, 1.0, asFloat (gainDb (6.0)), fresh},
        {"switch to A", kTagAB, 0.0, asFloat (gainDb (6.0)), fresh},
        {"undo in A again", kTagUndo, 1.0, fresh, fresh},
        {"redo in A again", kTagRedo, 1.0, asFloat (gainDb (6.0)), fresh},
    };
    for (const Step& step : steps)
    {
        p.set (step.tag, step.value);
        // One block per step, so each edit, undo, redo or switch is taken on its own before the
        // next arrives.
        p.run (1);
        auto v = p.state();
        EXPECT_EQ (v[kTagOutputGain], step.setA) << step.name;
        EXPECT_EQ (v[kTagOutputGain + 50], step.setB) << step.name;
    }
}

TEST (ProcessParameters, PasteCopiesTheSelectedSetOntoTheOtherBothWays)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    // The output gain and attack threshold go to set A, the set selected at the start, so that the
    // copy below has something to show.
    p.set (kTagOutputGain, gainDb (3.0));
    p.set (kTagAttackThresh, threshDb (-30.0));
    p.run (1);
    // Pasting with A selected copies A onto B and selects B, hence the selector reads 1
    // afterwards.
    p.set (kTagPaste, 1.0);
    p.run (1);
    auto v = p.state();
    EXPECT_EQ (v[kTagAB], 1.f);
    // Entries 2 to 51 are set A; their copies sit 50 entries further on.
    for (int32 tag = 2; tag < 52; ++tag)
    {
        if (!hasParameter (tag))
            continue;
        EXPECT_EQ (v[tag + 50], v[tag]) << "tag " << tag;
    }

    // B is selected now, so this edits B; the second paste copies B onto A and selects A again.
    p.set (kTagOutputGain, gainDb (-3.0));
    p.run (1);
    p.set (kTagPaste, 1.0);
    p.run (1);
    v = p.state();
    EXPECT_EQ (v[kTagAB], 0.f);
    EXPECT_EQ (v[kTagOutputGain], asFloat (gainDb (-3.0)));
}

TEST (ProcessParameters, TheThresholdsLockFollowsItsSequence)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    struct Step
    {
        const char* name;
        ParamID tag;
        double db;
        double attack;
        double release;
        float locked;
    };
    // While locked, moving the attack threshold carries the release with it; lowering the release
    // unlocks; raising the release to or above the attack relocks and brings the attack to it.
    const Step steps[] = {
        {"attack to -30 carries release", kTagAttackThresh, -30.0, -30.0, -30.0, 1.f},
        {"release lowered unlocks", kTagReleaseThresh, -40.0, -30.0, -40.0, 0.f},
        {"attack alone while unlocked", kTagAttackThresh, -25.0, -25.0, -40.0, 0.f},
        {"release above attack relocks", kTagReleaseThresh, -20.0, -20.0, -20.0, 1.f},
    };
    for (const Step& step : steps)
    {
        p.set (step.tag, threshDb (step.db));
        // 25 blocks of 256 samples are 6400 samples, well past the 800 after which a meter block
        // is sent.
        p.run (25, tone (-30.0)); // long enough for a meter block
        auto v = p.state();
        EXPECT_NEAR (v[kTagAttackThresh], threshDb (step.attack), 1e-6) << step.name;
        EXPECT_NEAR (v[kTagReleaseThresh], threshDb (step.release), 1e-6) << step.name;
        ASSERT_FALSE (p.meters().empty());
        EXPECT_EQ (p.meters().back().thresholdsLocked(), step.locked) << step.name;
    }
}

// The two read-only status parameters reach a host only through the block's output changes:
// one point at the block's start when a value changes, nothing while it stays.
TEST (ProcessParameters, StatusChangesAreReportedInTheBlocksOutputChanges)
{
    Processor p (true, 48000.0, 256, TestHost::BusLayout{2, 2, 2});
    ASSERT_TRUE (p.ok());
    auto& session = *p.session;
    // The reported points of the last block, as "tag@offset=value".
    auto reported = [&session]
    {
        std::string text;
        // Values are cut to whole numbers in the text, so a reported 1.0 reads as 1.
        auto& changes = session.outputChanges();
        for (int32 q = 0; q < changes.getParameterCount(); ++q)
        {
            auto* queue = changes.getParameterData (q);
            for (int32 i = 0; i < queue->getPointCount(); ++i)
            {
                int32 offset = 0;
                double value = 0.0;
                queue->getPoint (i, offset, value);
                text += std::to_string (queue->getParameterId()) + "@" + std::to_string (offset) +
                        "=" + std::to_string (static_cast<int> (value)) + " ";
            }
        }
        return text;
    };
    struct Step
    {
        const char* name;
        std::function<void()> block; // runs one block
        const char* wanted;
    };
    auto withSideChain = [&] { session.run (p.frames); };
    auto withoutSideChain = [&]
    {
        // A single input bus means the host passes no side chain.
        session.prepare (p.frames).numInputs = 1;
        session.process();
    };
    auto withoutOutputChanges = [&]
    {
        // Without an output list the processor cannot report; the last two steps expect the
        // pending change to be told with the following block, once.
        session.prepare (p.frames).outputParameterChanges = nullptr;
        session.process();
    };
    auto set = [&] (ParamID tag, double value, std::function<void()> block)
    {
        // The tag, value and block are copied into the closure, since the step table outlives this
        // call; only the processor is held by reference.
        return [&p, tag, value, block]
        {
            p.set (tag, value);
            block();
        };
    };
    // Tag 62 reports the thresholds lock and 63 the side chain, as the steps show; each expects
    // one point at offset 0 and only on a change.
    const Step steps[] = {
        {"the side chain starts", withSideChain, "63@0=1 "},
        {"nothing changed", withSideChain, ""},
        {"release lowered unlocks", set (kTagReleaseThresh, threshDb (-40.0), withSideChain),
         "62@0=0 "},
        {"the host passes no side chain", withoutSideChain, "63@0=0 "},
        {"both at once", set (kTagReleaseThresh, threshDb (-10.0), withSideChain),
         "62@0=1 63@0=1 "},
        {"a host without output changes",
         set (kTagReleaseThresh, threshDb (-50.0), withoutOutputChanges), ""},
        {"told with the next block", withSideChain, "62@0=0 "},
        {"and once only", withSideChain, ""},
    };
    for (const Step& step : steps)
    {
        step.block();
        EXPECT_EQ (reported(), step.wanted) << step.name;
    }
}

TEST (ProcessParameters, AnActionActsOncePerPress)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    // The stored pattern is scaled by 999 and rounded to get its number; the default is 574.
    auto patternNow = [&] { return std::lround (p.state()[kTagSkipPattern] * 999.0); };
    ASSERT_EQ (patternNow(), 574);
    // Press and release in one block.
    p.set (kTagNextPattern, 1.0, 0);
    p.set (kTagNextPattern, 0.0, 10);
    p.run (1);
    EXPECT_EQ (patternNow(), 575);
    // Press in one block, release in the next: the release alone does nothing.
    p.set (kTagNextPattern, 1.0, 250);
    p.run (1);
    p.set (kTagNextPattern, 0.0, 5);
    p.run (1);
    EXPECT_EQ (patternNow(), 576);
    // The previous action steps the other way, back to 575.
    p.set (kTagPreviousPattern, 1.0);
    p.run (1);
    EXPECT_EQ (patternNow(), 575);
}

TEST (ProcessParameters, PatternStepsStayWithinTheRange)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    struct Case
    {
        int start;
        ParamID action;
        float stored;
    };
    // Stepping up from 999 stays at the top, 1.0; stepping down from 0 stays at 0.
    const Case cases[] = {{999, kTagNextPattern, 1.f}, {0, kTagPreviousPattern, 0.f}};
    for (const Case& c : cases)
    {
        // Each case first stores its starting pattern and lets a block take it before the action
        // is pressed.
        p.set (kTagSkipPattern, pattern (c.start));
        p.run (1);
        p.set (c.action, 1.0);
        p.run (1);
        EXPECT_EQ (p.state()[kTagSkipPattern], c.stored) << c.start;
    }
}

} // namespace
} // namespace ProcessorTests
