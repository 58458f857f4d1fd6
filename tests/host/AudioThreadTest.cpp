// The processor's process never allocates, frees, locks, waits or sleeps, in any setting or
// through any change: the built bundle runs on a thread of its own while the counter preloaded
// into this test (AudioThreadCounter.cpp) counts what the plug-in calls there. Every change that
// once needed memory or a message on the audio thread is made, each long enough to reach the
// bottom of its fade, with and without the host's data-exchange queue.
#include "ParamIds.h"
#include "RunLoop.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ParamIds;

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

using ArmFn = void (*) (const void*, const void*);
using DisarmFn = void (*)();
using TakeFn = int (*) (char*, size_t);

// Each of the three functions is looked up by name in the process's global symbol scope, so it is
// found only when the counter library was preloaded; loaded() is true only if all three were
// found.
struct Counter
{
    ArmFn arm = reinterpret_cast<ArmFn> (dlsym (RTLD_DEFAULT, "audioThreadCounterArm"));
    DisarmFn disarm = reinterpret_cast<DisarmFn> (dlsym (RTLD_DEFAULT, "audioThreadCounterDisarm"));
    TakeFn take = reinterpret_cast<TakeFn> (dlsym (RTLD_DEFAULT, "audioThreadCounterTake"));
    bool loaded() const { return arm && disarm && take; }
};

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;

// Maps milliseconds onto a log scale that gives 0 for 0 ms and 1 for 1000 ms. For example, 10 ms
// gives ln 11 / ln 1001 ≈ 2.398 / 6.909 ≈ 0.347.
double lookaheadMs (double ms)
{
    return std::log (ms + 1.0) / std::log (1001.0);
}

class Rig
{
public:
    // If the bundle fails to load, the constructor returns early and leaves the session null, so
    // ok() reports false and the test stops at its assertion.
    explicit Rig (bool hostQueue) : host (hostQueue)
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE, error);
        EXPECT_TRUE (module) << error;
        if (!module)
            return;
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        EXPECT_TRUE (plug->ok()) << plug->error();
        session = std::make_unique<TestHost::ProcessSession> (*plug, kRate, kBlock,
                                                              TestHost::BusLayout{2, 2, 2});
        EXPECT_EQ (session->start(), kResultOk);
    }

    bool ok() const { return session && session->running(); }

    // Queues the change at sample offset 0 of the session's input changes, so the next block's
    // process receives it.
    void set (ParamID tag, double value) { session->inputChanges().add (tag, 0, value); }

    // Blocks on an audio thread of their own, counted around each process call; change may alter
    // a block's process data first. Afterwards the controller gets its UI-thread time here.
    void blocks (int32 count, const std::function<void (int32, ProcessData&)>& change = {})
    {
        // arm gets one address inside the host's code and one inside the bundle's code.
        const void* inHost = reinterpret_cast<const void*> (&TestHost::listClasses);
        const void* inPlugin = reinterpret_cast<const void*> (module->getFactoryProc());
        // The lambda captures everything by reference. That is only sound because join() below
        // waits for the thread before blocks returns.
        std::thread audio (
            [&]
            {
                // b counts from 0 within this call and is what change sees, while the member block
                // keeps counting across calls so the bursts stay on their beat. For example, level
                // is 0.5 for blocks 0 to 5 and 0.002 for blocks 6 to 11, and the side chain
                // switches every 4 blocks.
                for (int32 b = 0; b < count; ++b)
                {
                    // Noise bursts on the main input and, on another beat, on the side chain.
                    const float level = (block / 6) % 2 == 0 ? 0.5f : 0.002f;
                    const float sideLevel = (block / 4) % 2 == 0 ? 0.4f : 0.001f;
                    for (int32 s = 0; s < kBlock; ++s)
                        for (int32 c = 0; c < 2; ++c)
                        {
                            // A 32-bit linear congruential step. Its top 24 bits divided by 2^23,
                            // minus 1, give a sample in [-1, 1). Both inputs get the same sample
                            // at their own level.
                            noise = noise * 1664525u + 1013904223u;
                            const float x = static_cast<float> (noise >> 8) / 8388608.f - 1.f;
                            session->in (c)[s] = level * x;
                            session->side (c)[s] = sideLevel * x;
                        }
                    ProcessData& data = session->prepare (kBlock);
                    // change runs before arm, so whatever it does to the process data is not
                    // counted.
                    if (change)
                        change (b, data);
                    // Arming just before process and disarming just after means only the plug-in's
                    // process call is counted, not the filling or preparing of the block.
                    counter.arm (inHost, inPlugin);
                    session->process();
                    counter.disarm();
                    ++block;
                }
            });
        audio.join();
        // Runs only after the audio thread has finished, on this thread: whatever the processor
        // sent through the data exchange or its timers is handled outside the counted window.
        host.dataExchange().dispatch();
        host.runLoop().fireTimers();
    }

    // Each press a block apart from its release, as a kick button's.
    void press (ParamID tag)
    {
        // The release is queued only after the press has been processed in its own block. Two more
        // blocks then let the release be processed.
        set (tag, 1.0);
        blocks (1);
        set (tag, 0.0);
        blocks (2);
    }

    Counter counter;
    TestHost::RunLoopHostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::unique_ptr<TestHost::ProcessSession> session;
    // Persists across blocks calls, so the noise beat and the sequence carry on from one change to
    // the next.
    int64_t block = 0;
    uint32_t noise = 1;
};

// name labels the failure message; make drives the rig through the change.
struct Change
{
    const char* name;
    std::function<void (Rig&)> make;
};

// Every change long enough for the mute fade (50 ms down) or the cut filter's crossfade.
constexpr int32 kPastFade = 20;

const Change kChanges[] = {
    {"defaults, the gate opening and closing", [] (Rig& r) { r.blocks (40); }},
    {"Lookahead Time",
     [] (Rig& r)
     {
         // Each lookahead is held for 20 blocks of 512 samples, 10240 samples or about 213 ms at
         // 48 kHz, well past a 50 ms fade of 2400 samples.
         for (double ms : {10.0, 1000.0, 250.0, 0.0})
         {
             r.set (kTagLookaheadTime, lookaheadMs (ms));
             r.blocks (kPastFade);
         }
     }},
    {"Sync Lookahead and its notes",
     [] (Rig& r)
     {
         r.set (kTagSyncLookahead, 1.0);
         r.set (kTagLookaheadNotes, 19.0 / 19.0); // "1/1": 2 s at 120 beats per minute
         r.blocks (kPastFade);
         // Moves from the largest note value to the smallest and back.
         r.set (kTagLookaheadNotes, 1.0 / 19.0);
         r.blocks (kPastFade);
         r.set (kTagLookaheadNotes, 19.0 / 19.0);
         r.blocks (kPastFade);
     }},
    {"a tempo ramp and a new tempo with Sync Lookahead on",
     [] (Rig& r)
     {
         auto& context = r.session->context();
         // For blocks 0 to 39 the tempo falls by one each block, from 120 to 81. Blocks 40 to 59
         // then hold 50, before a jump to 200.
         r.blocks (60, [&context] (int32 b, ProcessData&)
                   { context.tempo = b < 40 ? 120.0 - b : 50.0; });
         context.tempo = 200.0;
         r.blocks (60);
         // Sync is turned off at the same time as the tempo goes back to 120.
         r.set (kTagSyncLookahead, 0.0);
         context.tempo = 120.0;
         r.blocks (kPastFade);
     }},
    {"A/B switch between sets with different lookahead",
     [] (Rig& r)
     {
         // Switches to set B first, so that the lookahead set next differs between the sets. Each
         // later switch then changes the lookahead.
         r.set (kTagAB, 1.0);
         r.blocks (1);
         r.set (kTagLookaheadTime, lookaheadMs (300.0)); // set B only
         r.blocks (kPastFade);
         for (double ab : {0.0, 1.0, 0.0})
         {
             r.set (kTagAB, ab);
             r.blocks (kPastFade);
         }
     }},
    {"Link Channels",
     [] (Rig& r)
     {
         for (double link : {0.0, 1.0, 0.0, 1.0})
         {
             r.set (kTagLinkChannels, link);
             r.blocks (6);
         }
     }},
    {"channel counts of the main input, the side chain and the output",
     [] (Rig& r)
     {
         r.set (kTagLookaheadTime, lookaheadMs (20.0));
         r.blocks (60,
                   [] (int32 b, ProcessData& data)
                   {
                       // The layout changes in runs of 10 blocks: a mono main input, no side
                       // chain, a mono side chain, a mono output, and both inputs mono. Blocks 50
                       // to 59 change nothing.
                       if (b < 10)
                           data.inputs[0].numChannels = 1;
                       else if (b < 20)
                           data.numInputs = 1; // no side chain
                       else if (b < 30)
                           data.inputs[1].numChannels = 1;
                       else if (b < 40)
                           data.outputs[0].numChannels = 1;
                       else if (b < 50)
                           data.inputs[0].numChannels = data.inputs[1].numChannels = 1;
                   });
         r.set (kTagLookaheadTime, 0.0);
         r.blocks (kPastFade);
     }},
    {"the cut filters on and off (their crossfade bottoms)",
     [] (Rig& r)
     {
         // Each pair changes one of the two cut settings from the pair before it.
         const std::pair<double, double> cuts[] = {{0.4, 1.0}, {0.4, 0.7}, {0.0, 0.7}, {0.0, 1.0}};
         for (auto [lo, hi] : cuts)
         {
             r.set (kTagLoCutFreq, lo);
             r.set (kTagHiCutFreq, hi);
             r.blocks (kPastFade);
         }
     }},
    {"output modes",
     [] (Rig& r)
     {
         // Each mode is turned on and then off, with 20 blocks after each step.
         for (ParamID mode : {kTagBypass, kTagMonitorTrigger, kTagSuppressClicks})
             for (double on : {1.0, 0.0})
             {
                 r.set (mode, on);
                 r.blocks (kPastFade);
             }
     }},
    {"shapes, duck, range and trigger level",
     [] (Rig& r)
     {
         const std::pair<ParamID, double> points[] = {
             {kTagTriggerLevel, 0.0}, {kTagDuck, 1.0},         {kTagRange, 0.81149006812531166},
             {kTagReleaseShape, 0.0}, {kTagLinkChannels, 0.0}, {kTagAttackShape, 0.0},
             {kTagRange, 1.0},        {kTagAttackShape, 1.0},  {kTagDuck, 0.0},
         };
         // The points are applied in the listed order, 4 blocks apart.
         for (auto [tag, value] : points)
         {
             r.set (tag, value);
             r.blocks (4);
         }
     }},
    {"actions",
     [] (Rig& r)
     {
         // Paste is pressed twice in a row.
         for (ParamID action :
              {kTagNextPattern, kTagPreviousPattern, kTagUndo, kTagRedo, kTagPaste, kTagPaste})
             r.press (action);
     }},
    {"a state loaded while processing",
     [] (Rig& r)
     {
         auto bytes = r.plug->getState();
         float values[102];
         // A fatal assertion here returns only from this lambda. The test records the failure and
         // goes on to take the count.
         ASSERT_EQ (bytes.size(), sizeof (values));
         std::memcpy (values, bytes.data(), sizeof (values));
         values[kTagLookaheadTime] = static_cast<float> (lookaheadMs (40.0)); // set A
         std::memcpy (bytes.data(), values, sizeof (values));
         // setState runs on this thread, outside any armed window; only the block that applies the
         // state is counted.
         r.plug->setState (bytes); // on this thread: the next block applies it
         r.blocks (kPastFade);
     }},
};

// The parameter is passed to Rig as hostQueue: true uses the host's data-exchange queue.
class AudioThread : public testing::TestWithParam<bool>
{
};

TEST_P (AudioThread, ProcessCallsNothingThatCanWaitThroughEveryChange)
{
    // A separate lookup of the same three functions that the rig arms and disarms.
    Counter counter;
    ASSERT_TRUE (counter.loaded()) << "run with the counter preloaded: LD_PRELOAD=<its library>";
    Rig rig (GetParam());
    ASSERT_TRUE (rig.ok());
    rig.blocks (4); // past the first meter blocks
    // Taking with no buffer discards what the warm-up blocks counted, so each change's report
    // starts clean.
    counter.take (nullptr, 0);
    char report[4096];
    for (const Change& change : kChanges)
    {
        change.make (rig);
        // The count and report cover only the blocks of this change.
        const int calls = counter.take (report, sizeof (report));
        EXPECT_EQ (calls, 0) << change.name << ":\n" << report;
    }
}

// Runs the test once with the host queue and once without it, and names each run by that choice.
INSTANTIATE_TEST_SUITE_P (Host, AudioThread, testing::Values (true, false),
                          [] (const testing::TestParamInfo<bool>& param)
                          { return param.param ? "WithHostQueue" : "WithMessages"; });

} // namespace
