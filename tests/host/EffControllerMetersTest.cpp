// Meter reception and parameter sync of the built bundle's controller, fed with meter blocks of
// the tests' own making (hostile ones included) through its data-exchange receiver.
#include "ControllerFixture.h"

#include "MeterBlock.h"
#include "ParamIds.h"

#include "public.sdk/source/common/memorystream.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

using namespace ControllerTests;
using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// The processor's side of a block: the memory its addresses point into.
struct ProcessorMemory
{
    // Seconds of audio since the controller last read this; the controller zeroes it after each
    // read, so each delivery falls the meters only by the time set before it.
    float elapsed = 0.f;
    // Indexed by parameter tag. The controller compares the selected set's values against this and
    // writes back what it reported, so an unchanged value is reported only once.
    std::array<float, 52> lastSeen{};
    // Set A's parameter j is entry j, and set B's is entry j + 50. The selector at kTagAB picks
    // which set the sync compares.
    std::array<float, 102> paramValues{};
    // The column the processor writes next. The controller reads the columns between its last read
    // position and this index; an index outside 0 .. 287 makes it return before reading any
    // column.
    int32_t writeIndex = 0;
    std::array<float, 288> historyMin{};
    std::array<float, 288> historyMax{};

    // Both rings start at 0.001, the bottom of their range, which maps to 0. Unread columns and
    // freshly read ones are then told apart only by the values the tests write.
    ProcessorMemory()
    {
        historyMin.fill (0.001f);
        historyMax.fill (0.001f);
    }

    // The block copies only addresses. Changes to this struct made after block() returns, such as
    // writeIndex or elapsed, are still what the controller reads, and the struct must outlive
    // every delivery of the block.
    MeterBlock block()
    {
        MeterBlock b{};
        b.elapsedTime = &elapsed;
        b.lastSeen = lastSeen.data();
        b.paramValues = paramValues.data();
        b.historyWriteIndex = &writeIndex;
        b.historyMin = historyMin.data();
        b.historyMax = historyMax.data();
        // Gate gain 1 shows as 1.0. That is why the hostile-index test can still see kTagMaxGate
        // arrive.
        b.gateMin = b.gateMax = 1.f;
        return b;
    }
};

class MeterTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        receiver = as<IDataExchangeReceiver>();
        ASSERT_TRUE (receiver);
        // Edits recorded while the fixture set the controller up are dropped, so bracketedEdits
        // sees only what a test caused.
        plug->handler().clear();
    }

    void TearDown() override
    {
        receiver = nullptr; // before the module goes
        ControllerFixture::TearDown();
    }

    // Each block gets the size of a MeterBlock and, unless ids gives one, its position as id. All
    // blocks go in one call, which is what lets the sync run once per delivery.
    void deliver (std::vector<MeterBlock>& blocks, std::vector<DataExchangeBlockID> ids = {})
    {
        std::vector<DataExchangeBlock> exchange;
        for (size_t i = 0; i < blocks.size(); ++i)
            exchange.push_back ({&blocks[i], static_cast<uint32> (sizeof (MeterBlock)),
                                 i < ids.size() ? ids[i] : static_cast<DataExchangeBlockID> (i)});
        // The background-thread flag is always false here, even from the other thread in later
        // tests, so the deferral seen there does not come from this flag.
        receiver->onDataExchangeBlocksReceived (0, static_cast<uint32> (exchange.size()),
                                                exchange.data(), false);
    }

    void deliver (MeterBlock block)
    {
        std::vector<MeterBlock> blocks{block};
        deliver (blocks);
    }

    double value (ParamID tag) { return controller->getParamNormalized (tag); }

    // The edits recorded since the last clear, as (tag, value) of each bracketed triple.
    std::vector<std::pair<ParamID, double>> bracketedEdits()
    {
        // Each report must be a begin, perform, end triple on one id. For example, six records
        // give two pairs; a leftover record fails the size check and the loop skips it.
        std::vector<std::pair<ParamID, double>> result;
        auto edits = plug->handler().edits();
        EXPECT_EQ (edits.size() % 3, 0u);
        for (size_t i = 0; i + 2 < edits.size(); i += 3)
        {
            EXPECT_EQ (edits[i].kind, TestHost::EditRecord::kBegin);
            EXPECT_EQ (edits[i + 1].kind, TestHost::EditRecord::kPerform);
            EXPECT_EQ (edits[i + 2].kind, TestHost::EditRecord::kEnd);
            EXPECT_EQ (edits[i].id, edits[i + 1].id);
            EXPECT_EQ (edits[i + 2].id, edits[i + 1].id);
            result.emplace_back (edits[i + 1].id, edits[i + 1].value);
        }
        return result;
    }

    FUnknownPtr<IDataExchangeReceiver> receiver;
    ProcessorMemory memory;
};

} // namespace

TEST_F (MeterTest, levelGateAndStatusMapping)
{
    struct Case
    {
        float input;  // amplitude into all four level meters
        float gate;   // gain into both gate meters
        float status; // both status flags
        double level;
        double gateShown;
        double statusShown;
    };
    // Fresh controllers: the first block sets the meters outright.
    const Case cases[] = {
        {1.f, 1.f, 1.f, 1.0, 1.0, 1.0},
        {0.001f, 0.001f, 0.f, 0.0, 0.5, 0.0},
        {0.1f, 1e-6f, 1.f, 2. / 3., 0.0, 1.0},
        {2.f, 4.f, 0.f, 1.0, 1.0, 0.0},       // above 0 dB: clamped
        {0.f, 0.f, 1.f, 0.0, 0.0, 1.0},       // silence: far below the scale
        {kNaNf, kNaNf, kNaNf, 0.0, 0.0, 0.0}, // not a number becomes 0
    };
    for (const auto& c : cases)
    {
        // A fresh controller per case. Meters fall only with elapsed time, so a previous case's
        // higher level would otherwise stay shown.
        TearDown();
        SetUp();
        auto block = memory.block();
        // Levels map -60 .. 0 dB onto 0 .. 1: 0.1 is -20 dB, giving (−20 + 60) / 60 = 2/3. Gates
        // map -120 .. 0 dB: 0.001 is -60 dB, giving 0.5.
        block.inputMin = block.inputMax = block.outputMin = block.outputMax = c.input;
        block.gateMin = block.gateMax = c.gate;
        // Any nonzero flag shows as 1.0 and zero as 0.0, while NaN shows 0.0.
        block.sideChainActive = block.thresholdsLocked = c.status;
        deliver (block);
        for (ParamID tag : {kTagMinInput, kTagMaxInput, kTagMinOutput, kTagMaxOutput})
            EXPECT_NEAR (value (tag), c.level, 1e-5) << "tag " << tag << " for " << c.input;
        for (ParamID tag : {kTagMinGate, kTagMaxGate})
            EXPECT_NEAR (value (tag), c.gateShown, 1e-5) << "tag " << tag << " for " << c.gate;
        EXPECT_EQ (value (kTagSideChainStatus), c.statusShown);
        EXPECT_EQ (value (kTagThresholdsLocked), c.statusShown);
    }
}

TEST_F (MeterTest, levelsFallByAQuarterPerSecondOfAudio)
{
    auto block = memory.block();
    // 10^-1.5 is -30 dB, and (−30 + 60) / 60 = 0.5.
    block.inputMin = std::pow (10.f, -1.5f); // maps to 0.5
    deliver (block);
    ASSERT_NEAR (value (kTagMinInput), 0.5, 1e-5);

    struct Step
    {
        float elapsed;
        float input;
        double shown;
    };
    // From 0.5, one second takes 0.25 off, half a second takes 0.125, and the next second would
    // reach -0.125 but stops at 0. Input 0.1 jumps straight to 2/3, and 0.4 s later the same input
    // holds it there, because the fall never goes below the current input.
    const Step steps[] = {
        {1.f, 0.f, 0.25},                       // silence: the fall is taken
        {0.5f, 0.f, 0.125},    {1.f, 0.f, 0.0}, // and stops at the bottom
        {0.f, 0.1f, 2. / 3.},                   // a higher value jumps up at once
        {0.4f, 0.1f, 2. / 3.},
    };
    for (const auto& s : steps)
    {
        memory.elapsed = s.elapsed;
        block.inputMin = s.input;
        deliver (block);
        EXPECT_NEAR (value (kTagMinInput), s.shown, 1e-5) << "after " << s.elapsed << " s";
        EXPECT_EQ (memory.elapsed, 0.f) << "the accumulator is taken";
    }
}

TEST_F (MeterTest, scopeColumnsFollowTheWriteIndex)
{
    for (int c = 0; c < 288; ++c)
    {
        // Column c's minimum is 10^(−3 + 0.3·(c mod 10)). The rings map 0.001 .. 1 logarithmically
        // onto 0 .. 1, so column 13 holds 10^-2.1 and shows 0.3.
        memory.historyMin[static_cast<size_t> (c)] = std::pow (10.f, -3.f + 3.f * (c % 10) / 10.f);
        memory.historyMax[static_cast<size_t> (c)] = 1.f;
    }
    auto shown = [this] (int c) { return value (static_cast<ParamID> (kTagHistoryMinFirst + c)); };
    auto expectedMin = [] (int c) { return (c % 10) / 10.; };

    // The first read runs from position 0 up to, but not including, index 2. The second continues
    // from 2, so columns 0 .. 4 have each been sent once.
    memory.writeIndex = 2;
    deliver (memory.block()); // columns 0 and 1
    memory.writeIndex = 5;
    deliver (memory.block()); // columns 2, 3 and 4
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_NEAR (shown (c), expectedMin (c), 1e-5) << "column " << c;
        EXPECT_EQ (value (static_cast<ParamID> (kTagHistoryMaxFirst + c)), 1.0) << "column " << c;
    }
    EXPECT_EQ (value (kTagHistoryMaxFirst + 5), 0.0) << "the column at the write index is not sent";
    // The time bar is the write index over 287, so index 5 shows 5/287.
    EXPECT_NEAR (value (kTagTimeBar), 5. / 287., 1e-6);

    // Equal positions, not rescaled: nothing is sent.
    memory.historyMax[5] = 0.5f;
    deliver (memory.block());
    EXPECT_EQ (value (kTagHistoryMaxFirst + 5), 0.0);

    // A rescale sends every column but the one at the write index.
    memory.historyMax.fill (0.1f);
    // 0.1 is 10^-1, and (−1 + 3) / 3 = 2/3. Column 5 keeps its 0 because the column at the write
    // index is skipped even on a rescale.
    auto block = memory.block();
    block.historyRescaled = 1;
    deliver (block);
    for (int c = 0; c < 288; ++c)
        EXPECT_NEAR (value (static_cast<ParamID> (kTagHistoryMaxFirst + c)), c == 5 ? 0.0 : 2. / 3.,
                     1e-5)
            << "column " << c;
    EXPECT_NEAR (value (kTagTimeBar), 5. / 287., 1e-6);

    // The read position wraps from 287 to 0.
    memory.writeIndex = 287;
    deliver (memory.block());
    EXPECT_EQ (value (kTagTimeBar), 1.0);
    memory.writeIndex = 0;
    deliver (memory.block());
    EXPECT_EQ (value (kTagTimeBar), 0.0);

    // Values outside the rings' range are clamped to 0.001 .. 1 before mapping.
    memory.historyMin[0] = kNaNf;
    memory.historyMax[0] = 7.f;
    memory.writeIndex = 1;
    deliver (memory.block());
    EXPECT_EQ (shown (0), 0.0);
    EXPECT_EQ (value (kTagHistoryMaxFirst), 1.0);
}

TEST_F (MeterTest, aHostileWriteIndexReturnsAtOnce)
{
    memory.historyMax.fill (1.f);
    // Past-the-end, negative and int32 extreme indices. Each is paired with a rescale, which would
    // otherwise send every column.
    for (int32_t index :
         {300, 288, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    {
        memory.writeIndex = index;
        auto block = memory.block();
        block.historyRescaled = 1;
        deliver (block);
        EXPECT_EQ (value (kTagHistoryMaxFirst), 0.0) << index;
        EXPECT_EQ (value (kTagTimeBar), 0.0) << index;
    }
    // The meters of such a block still arrive.
    EXPECT_EQ (value (kTagMaxGate), 1.0);
}

TEST_F (MeterTest, malformedBlocksAreSkipped)
{
    auto block = memory.block();
    block.inputMin = 1.f;
    // A null data address, a size one byte short of a MeterBlock, and the invalid id. Each is
    // rejected alone, leaving the level at 0.
    DataExchangeBlock bad[] = {
        {nullptr, 88, 0},
        {&block, 87, 0},
        {&block, 88, InvalidDataExchangeBlockID},
    };
    for (auto& b : bad)
    {
        receiver->onDataExchangeBlocksReceived (0, 1, &b, false);
        EXPECT_EQ (value (kTagMinInput), 0.0);
    }
    // No blocks with a null array, and a count of three with a null array. Both must return
    // without reading.
    receiver->onDataExchangeBlocksReceived (0, 0, nullptr, false);
    receiver->onDataExchangeBlocksReceived (0, 3, nullptr, false);

    // Null addresses: what they would feed is left out, the rest arrives.
    memory.paramValues[kTagAttackThresh] = 0.25f;
    memory.lastSeen[kTagAttackThresh] = 0.5f;
    MeterBlock nulls{};
    nulls.inputMin = 1.f;
    deliver (nulls);
    EXPECT_EQ (value (kTagMinInput), 1.0);
    EXPECT_TRUE (bracketedEdits().empty());
}

TEST_F (MeterTest, syncReportsWhatTheProcessorChangedByItself)
{
    // Start with the processor and the controller agreeing.
    for (int i = 0; i < 52; ++i)
        memory.lastSeen[static_cast<size_t> (i)] = memory.paramValues[static_cast<size_t> (i)] =
            0.25f;
    for (int i = 52; i < 102; ++i)
        memory.paramValues[static_cast<size_t> (i)] = 0.25f;
    deliver (memory.block());
    plug->handler().clear();

    // An undo in set A changes Attack Thresh and Range; Bypass switched; a value above the range.
    memory.paramValues[kTagAttackThresh] = 0.5f;
    memory.paramValues[kTagRange] = 0.75f;
    memory.paramValues[kTagBypass] = 1.f;
    // 1.5 is reported clamped to 1.0, but the raw 1.5 is what is kept in lastSeen. The next
    // delivery then compares equal and stays quiet.
    memory.paramValues[kTagSkipPattern] = 1.5f;
    memory.paramValues[7] = 0.9f; // no parameter: never reported
    // A NaN value is skipped and its lastSeen entry left at 0.25.
    memory.paramValues[kTagHoldOpenTime] = kNaNf;
    deliver (memory.block());
    const std::vector<std::pair<ParamID, double>> expected = {
        {kTagBypass, 1.0}, {kTagAttackThresh, 0.5}, {kTagRange, 0.75}, {kTagSkipPattern, 1.0}};
    EXPECT_EQ (bracketedEdits(), expected);
    EXPECT_EQ (value (kTagAttackThresh), 0.5);
    EXPECT_EQ (memory.lastSeen[kTagSkipPattern], 1.5f)
        << "lastSeen keeps the processor's own value";
    EXPECT_EQ (memory.lastSeen[7], 0.25f);
    EXPECT_EQ (memory.lastSeen[kTagHoldOpenTime], 0.25f);

    // Nothing new: nothing reported again.
    plug->handler().clear();
    deliver (memory.block());
    EXPECT_TRUE (bracketedEdits().empty());

    // An A/B switch to a set B that differs in one parameter (parameter j of set B is entry
    // j + 50).
    memory.paramValues[kTagAB] = 0.5f;
    memory.paramValues[50 + kTagOutputGain] = 0.125f;
    memory.paramValues[50 + kTagAttackThresh] = 0.5f; // equal to lastSeen: not reported
    memory.paramValues[50 + kTagRange] = 0.75f;
    memory.paramValues[50 + kTagSkipPattern] = 1.5f;
    memory.paramValues[50 + kTagHoldOpenTime] = kNaNf;
    deliver (memory.block());
    const std::vector<std::pair<ParamID, double>> switched = {{kTagAB, 0.5},
                                                              {kTagOutputGain, 0.125}};
    EXPECT_EQ (bracketedEdits(), switched);
    EXPECT_EQ (value (kTagAB), 0.5);

    // Just below 0.5 the selector means set A again.
    plug->handler().clear();
    // With set A selected again, its output gain 0.25 now differs from the 0.125 last seen, so
    // switching back reports it.
    memory.paramValues[kTagAB] = 0.4999f;
    deliver (memory.block());
    const std::vector<std::pair<ParamID, double>> back = {{kTagAB, double (0.4999f)},
                                                          {kTagOutputGain, 0.25}};
    EXPECT_EQ (bracketedEdits(), back);
}

TEST_F (MeterTest, syncRunsOnceAfterTheLastBlockOfADelivery)
{
    memory.paramValues[kTagAttackThresh] = 0.5f;
    // Both blocks point into the same memory. The write index set just below is what each of them
    // reads.
    std::vector<MeterBlock> two{memory.block(), memory.block()};
    two[0].inputMin = 1.f;
    two[1].inputMin = 0.001f;
    memory.writeIndex = 3;
    deliver (two);
    // The second block's lower level cannot pull the meter down, because no elapsed time
    // accompanies it.
    EXPECT_EQ (value (kTagMinInput), 1.0) << "both blocks update the meters";
    EXPECT_NEAR (value (kTagTimeBar), 3. / 287., 1e-6);
    const std::vector<std::pair<ParamID, double>> once = {{kTagAttackThresh, 0.5}};
    EXPECT_EQ (bracketedEdits(), once);

    // An invalid last block takes the sync with it.
    plug->handler().clear();
    memory.paramValues[kTagReleaseThresh] = 0.5f;
    std::vector<MeterBlock> blocks{memory.block(), memory.block()};
    // The first block is valid but the last is not, and no edit is reported. The sync is tied to
    // the final block of the delivery, not to any valid one.
    deliver (blocks, {0, InvalidDataExchangeBlockID});
    EXPECT_TRUE (bracketedEdits().empty());
}

TEST_F (MeterTest, blocksFromAnotherThreadWaitForACallThatHandsTheControllerSomething)
{
    auto fromAnotherThread = [this]
    {
        auto block = memory.block();
        block.inputMin = 1.f;
        // The block is captured by reference. The join before the lambda returns keeps it alive
        // for the whole delivery.
        std::thread other ([&] { deliver (block); });
        other.join();
    };
    memory.paramValues[kTagAttackThresh] = 0.5f;
    const double before = value (kTagMinInput);
    fromAnotherThread();
    EXPECT_TRUE (plug->handler().edits().empty()) << "nothing host-facing off the UI thread";

    // A host that only asks, as it does to show its controls, changes nothing.
    struct Call
    {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Call> asks = {
        {"getParamNormalized", [this] { controller->getParamNormalized (kTagOutputGain); }},
        {"getParamStringByValue",
         [this]
         {
             String128 text{};
             controller->getParamStringByValue (kTagOutputGain, 0.5, text);
         }},
        {"getParamValueByString",
         [this]
         {
             auto text = wide ("0.0");
             ParamValue v = 0.;
             controller->getParamValueByString (kTagOutputGain, text.data(), v);
         }},
        {"getParameterInfo",
         [this]
         {
             ParameterInfo info{};
             controller->getParameterInfo (0, info);
         }},
        {"normalizedParamToPlain",
         [this] { controller->normalizedParamToPlain (kTagOutputGain, 0.5); }},
        {"getState",
         [this]
         {
             MemoryStream stream;
             controller->getState (&stream);
         }},
        {"getMidiControllerAssignment",
         [this]
         {
             ParamID id = 0;
             as<IMidiMapping>()->getMidiControllerAssignment (0, 0, 7, id);
         }},
        {"createView",
         [this]
         {
             if (auto* view = controller->createView ("editor"))
                 view->release();
         }},
    };
    for (const auto& ask : asks)
    {
        // Each query must leave the queued block waiting: the level stays at its value from
        // before, and no edit is recorded.
        ask.call();
        EXPECT_EQ (value (kTagMinInput), before) << ask.name;
        EXPECT_TRUE (plug->handler().edits().empty()) << ask.name;
    }

    // Each call that hands the controller something takes what waits, on the UI thread.
    auto stream = [] (std::vector<uint8_t> bytes)
    {
        // The bytes are written and then rewound so the controller reads from the start. The IPtr
        // takes over the stream's first reference instead of adding one.
        auto* s = new MemoryStream;
        int32 written = 0;
        s->write (bytes.data(), static_cast<int32> (bytes.size()), &written);
        s->seek (0, IBStream::kIBSeekSet, nullptr);
        return IPtr<MemoryStream> (s, false);
    };
    const std::vector<Call> tells = {
        {"setParamNormalized",
         [this] { controller->setParamNormalized (kTagOutputGain, value (kTagOutputGain)); }},
        {"setComponentState",
         [&] { controller->setComponentState (stream (std::vector<uint8_t> (102 * 4))); }},
        {"setState", [&] { controller->setState (stream ({0})); }},
        {"notify",
         [this]
         {
             // A message the controller does not know still counts as handing it something.
             BareMessage message ("Unknown");
             as<IConnectionPoint>()->notify (&message);
         }},
    };
    // Attack rises 0.5, 0.625, 0.75, 0.875, so each queued block differs from what was last
    // reported. Each tell must then produce exactly one triple, and the next block is queued for
    // the next call.
    float attack = 0.5f;
    for (const auto& tell : tells)
    {
        tell.call();
        EXPECT_EQ (value (kTagMinInput), 1.0) << tell.name;
        const std::vector<std::pair<ParamID, double>> once = {{kTagAttackThresh, attack}};
        EXPECT_EQ (bracketedEdits(), once) << tell.name;
        plug->handler().clear();
        attack += 0.125f;
        memory.paramValues[kTagAttackThresh] = attack;
        fromAnotherThread();
    }
}

TEST_F (MeterTest, aClosedQueueDropsTheBlocksStillWaiting)
{
    // Blocks queued off the UI thread point into the processor; once its queue closes they
    // must never be read, on whichever thread the close arrives.
    for (bool closeOnUiThread : {true, false})
    {
        plug->handler().clear();
        // Either value differs from the zero last seen, so any read of the dropped block would
        // show up as an edit.
        memory.paramValues[kTagAttackThresh] = closeOnUiThread ? 0.25f : 0.75f;
        auto block = memory.block();
        block.inputMin = 1.f;
        std::thread other (
            [&]
            {
                deliver (block);
                if (!closeOnUiThread)
                    receiver->queueClosed (0);
            });
        other.join();
        if (closeOnUiThread)
            receiver->queueClosed (0);
        // The next call that hands the controller something.
        controller->setParamNormalized (kTagOutputGain, value (kTagOutputGain));
        EXPECT_TRUE (plug->handler().edits().empty()) << "closed on UI thread " << closeOnUiThread;
    }
}

#if SMTG_OS_LINUX
namespace
{
class RunLoopFixture : public ControllerFixture
{
protected:
    // Built with true, the fixture's host is a RunLoopHostContext, which the test's cast relies
    // on.
    RunLoopFixture() : ControllerFixture (true) {}
};
} // namespace

TEST_F (RunLoopFixture, theHostRunLoopGivesTheControllerItsUiThreadTime)
{
    auto& loop = static_cast<TestHost::RunLoopHostContext&> (*host).runLoop();
    // The controller registers one timer with the host run loop on setup.
    EXPECT_EQ (loop.timerCount(), 1u);

    ProcessorMemory memory;
    memory.paramValues[kTagAttackThresh] = 0.5f;
    auto block = memory.block();
    block.inputMin = 1.f;
    FUnknownPtr<IDataExchangeReceiver> receiver (controller);
    plug->handler().clear();
    std::thread other (
        [&]
        {
            DataExchangeBlock b{&block, 88, 0};
            receiver->onDataExchangeBlocksReceived (0, 1, &b, false);
        });
    other.join();
    EXPECT_TRUE (plug->handler().edits().empty());
    // Running the loop fires that timer, which takes the queued block and reports the attack
    // change as a single triple of three records.
    loop.runFor (std::chrono::milliseconds (40));
    EXPECT_EQ (plug->handler().edits().size(), 3u);

    // The controller leaves the run loop when it goes.
    plug.reset();
    EXPECT_EQ (loop.timerCount(), 0u);
}

namespace
{

// A run loop that keeps a reference to every timer it is given, past its unregistering, as a
// host may.
class KeepingRunLoop : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler*, Linux::FileDescriptor) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler*) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        handler->addRef();
        kept.push_back (handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        QUERY_INTERFACE (queried, obj, FUnknown::iid, Linux::IRunLoop)
        QUERY_INTERFACE (queried, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
        *obj = nullptr;
        return kNoInterface;
    }
    // The loop lives inside the host object, so reference counting is a no-op that always answers
    // 1.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<Linux::ITimerHandler*> kept;
};

class KeepingHost : public TestHost::HostContext
{
public:
    // Answers the run-loop interface with its own loop and defers everything else to the base
    // context.
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (&loop);
            return kResultOk;
        }
        return HostContext::queryInterface (queried, obj);
    }
    KeepingRunLoop loop;
};

class KeptTimerFixture : public ControllerFixture
{
protected:
    // The host is replaced in the constructor, before SetUp creates the controller, so the
    // controller registers its timer with the keeping loop.
    KeptTimerFixture() { host = std::make_unique<KeepingHost>(); }
    KeepingRunLoop& loop() { return static_cast<KeepingHost&> (*host).loop; }
};

} // namespace

TEST_F (KeptTimerFixture, aTimerTheHostKeepsOutlivesTheControllerHarmlessly)
{
    ASSERT_EQ (loop().kept.size(), 1u);
    Linux::ITimerHandler* timer = loop().kept[0];
    {
        FUnknownPtr<Linux::ITimerHandler> asked (timer);
        EXPECT_TRUE (asked) << "the timer answers for its interface";
    }
    // The controller goes while the timer handler still holds the host's extra reference.
    plug.reset();
    timer->onTimer(); // after the controller: reaches nothing
    // A count of 0 means this release destroyed the handler, so nothing may touch it afterwards.
    EXPECT_EQ (timer->release(), 0u) << "the host's reference was the last";
}
#endif
