// The controller beside the real processor of the built bundle: latency restarts from the audio
// thread, meters end to end with and without the host's data-exchange queue, the parameter
// sync of what the processor changes by itself, and list values between two entries.
#include "ControllerFixture.h"
#include "ParamIds.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace ControllerTests;
using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;

using Edits = std::vector<std::pair<ParamID, double>>;

class ProcessFixture : public ControllerFixture
{
protected:
    explicit ProcessFixture (bool offerDataExchange, bool offerRunLoop = true)
        : ControllerFixture (offerRunLoop, offerDataExchange)
    {
    }

    void SetUp() override
    {
        ControllerFixture::SetUp();
        session = std::make_unique<TestHost::ProcessSession> (*plug, kRate, kBlock);
        ASSERT_EQ (session->start(), kResultOk);
        frame = 0;
        runBlocks (4);
        deliver();
        plug->handler().clear();
    }

    void TearDown() override
    {
        if (session)
            session->stop();
        session.reset();
        ControllerFixture::TearDown();
    }

    // Blocks of a loud tone; `changes` go into the first of them.
    void runBlocks (int count, const std::vector<std::pair<ParamID, double>>& changes = {})
    {
        for (int b = 0; b < count; ++b)
        {
            for (int32 s = 0; s < kBlock; ++s)
            {
                auto v = 0.5f * static_cast<float> (std::sin (0.05 * (frame + s)));
                session->in (0)[s] = session->in (1)[s] = v;
            }
            frame += kBlock;
            if (b == 0)
                for (const auto& [tag, value] : changes)
                    session->inputChanges().add (tag, 0, value);
            ASSERT_EQ (session->run (kBlock), kResultOk);
        }
    }

    // The controller's UI-thread time: the host queue's delivery and the run loop's timer.
    void deliver()
    {
        host->dataExchange().dispatch();
        if (auto* loop = runLoop())
            loop->fireTimers();
    }

    Edits bracketedEdits()
    {
        Edits result;
        auto edits = plug->handler().edits();
        EXPECT_EQ (edits.size() % 3, 0u);
        for (size_t i = 0; i + 2 < edits.size(); i += 3)
        {
            EXPECT_EQ (edits[i].kind, TestHost::EditRecord::kBegin);
            EXPECT_EQ (edits[i + 1].kind, TestHost::EditRecord::kPerform);
            EXPECT_EQ (edits[i + 2].kind, TestHost::EditRecord::kEnd);
            result.emplace_back (edits[i + 1].id, edits[i + 1].value);
        }
        plug->handler().clear();
        return result;
    }

    // One press of an action button, released in a later block.
    void press (ParamID tag)
    {
        runBlocks (1, {{tag, 1.0}});
        runBlocks (3, {{tag, 0.0}});
        deliver();
    }

    std::unique_ptr<TestHost::ProcessSession> session;
    long frame = 0;
};

class WithHostQueue : public ProcessFixture
{
protected:
    WithHostQueue() : ProcessFixture (true) {}
};

class WithoutHostQueue : public ProcessFixture
{
protected:
    WithoutHostQueue() : ProcessFixture (false) {}
};

// Neither the host's queue nor a run loop, as a host runs without its window.
class HeadlessHost : public ProcessFixture
{
protected:
    HeadlessHost() : ProcessFixture (false, false) {}
};

// A host that reads the latency as soon as it is told that it changed.
class LatencyReadingHandler : public IComponentHandler
{
public:
    explicit LatencyReadingHandler (IAudioProcessor* audioProcessor) : processor (audioProcessor) {}

    tresult PLUGIN_API beginEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (flags & kLatencyChanged)
            latencies.push_back (processor->getLatencySamples());
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        QUERY_INTERFACE (queried, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE (queried, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    IAudioProcessor* processor;
    std::vector<uint32> latencies;
};

float normalizedAttackThresh (float dB)
{
    return (dB + 60.f) / 60.f;
}

} // namespace

TEST_F (WithHostQueue, metersFlowEndToEnd)
{
    ASSERT_GT (host->dataExchange().openQueueCount(), 0u);
    auto timeBar = controller->getParamNormalized (kTagTimeBar);
    runBlocks (8);
    deliver();
    EXPECT_GT (controller->getParamNormalized (kTagMaxInput), 0.8)
        << "a tone at -6 dB fills the input meter";
    EXPECT_GT (controller->getParamNormalized (kTagMaxOutput), 0.5);
    EXPECT_NE (controller->getParamNormalized (kTagTimeBar), timeBar) << "the scope advanced";
    EXPECT_GT (controller->getParamNormalized (1000), 0.0);
}

TEST_F (WithoutHostQueue, metersFlowEndToEndFromTheAudioThread)
{
    EXPECT_EQ (host->dataExchange().openQueueCount(), 0u);
    auto timeBar = controller->getParamNormalized (kTagTimeBar);
    std::thread audio ([this] { runBlocks (8); });
    audio.join();
    deliver();
    EXPECT_GT (controller->getParamNormalized (kTagMaxInput), 0.8);
    EXPECT_NE (controller->getParamNormalized (kTagTimeBar), timeBar);
}

TEST_F (WithHostQueue, syncReportsWhatTheProcessorChangedByItself)
{
    // The host moves Attack Thresh; the locked Release Thresh follows inside the processor.
    const double attack = normalizedAttackThresh (-30.f);
    runBlocks (4, {{kTagAttackThresh, attack}});
    deliver();
    EXPECT_EQ (bracketedEdits(), (Edits{{kTagReleaseThresh, attack}}))
        << "the host's own change is not echoed";

    // A pattern step.
    press (kTagNextPattern);
    const double pattern = 575.f / 999.f;
    auto edits = bracketedEdits();
    ASSERT_EQ (edits.size(), 1u);
    EXPECT_EQ (edits[0].first, ParamID (kTagSkipPattern));
    EXPECT_NEAR (edits[0].second, pattern, 1e-6);

    // The host's echo of that edit is not taken as a new change.
    runBlocks (4, {{kTagSkipPattern, edits[0].second}});
    deliver();
    EXPECT_TRUE (bracketedEdits().empty());

    // Undo returns to the start: both thresholds and the pattern come back.
    press (kTagUndo);
    edits = bracketedEdits();
    ASSERT_EQ (edits.size(), 3u);
    EXPECT_EQ (edits[0].first, ParamID (kTagAttackThresh));
    EXPECT_EQ (edits[1].first, ParamID (kTagReleaseThresh));
    EXPECT_EQ (edits[2].first, ParamID (kTagSkipPattern));
    EXPECT_NEAR (edits[0].second, normalizedAttackThresh (-20.f), 1e-6);

    // Paste copies A onto B and switches to B: only the selector differs.
    press (kTagPaste);
    EXPECT_EQ (bracketedEdits(), (Edits{{kTagAB, 1.0}}));
    EXPECT_EQ (controller->getParamNormalized (kTagAB), 1.0);
}

TEST_F (WithHostQueue, aStateLoadIsReported)
{
    auto bytes = plug->getState();
    ASSERT_EQ (bytes.size(), 408u);
    const float range = 0.25f; // Range of set A, entry 15
    std::memcpy (&bytes[15 * 4], &range, 4);
    ASSERT_EQ (plug->setState (bytes), kResultOk);
    bracketedEdits(); // the host told the controller itself
    runBlocks (4);
    deliver();
    // Reported once, and lastSeen then agrees, so the next blocks report nothing.
    EXPECT_EQ (bracketedEdits(), (Edits{{kTagRange, range}}));
    EXPECT_EQ (controller->getParamNormalized (kTagRange), range);
    runBlocks (4);
    deliver();
    EXPECT_TRUE (bracketedEdits().empty());
}

TEST_F (WithoutHostQueue, lookAheadFromTheAudioThreadRestartsOnTheUiThread)
{
    // Lookahead Time changes in the parameter queue: the news travels in the meter blocks, with no
    // message made on the audio thread, and each change restarts the component once, on the UI
    // thread.
    plug->toController().clearMessages();
    for (double value : {0.5, 0.25})
    {
        std::thread audio ([this, value] { runBlocks (2, {{kTagLookaheadTime, value}}); });
        audio.join();
        EXPECT_TRUE (plug->handler().restarts().empty()) << "never from the audio thread";
        deliver();
        EXPECT_EQ (plug->handler().restarts(), (std::vector<int32>{kLatencyChanged})) << value;
        std::thread more ([this] { runBlocks (4); });
        more.join();
        deliver();
        EXPECT_EQ (plug->handler().restarts().size(), 1u) << value;
        plug->handler().clear();
    }
    auto messages = plug->toController().messages();
    EXPECT_TRUE (std::none_of (messages.begin(), messages.end(),
                               [] (const auto& m) { return m.id == "Look Ahead"; }));
}

TEST_F (HeadlessHost, theLatencyRestartWaitsForTheHostsNextValueNotForItsReads)
{
    // The audio thread changes the lookahead; the controller has no timer of its own.
    const double timeBar = controller->getParamNormalized (kTagTimeBar);
    std::thread audio ([this] { runBlocks (2, {{kTagLookaheadTime, 0.5}}); });
    audio.join();

    // The host reads, as it does to show its controls: nothing changes.
    String128 text{};
    controller->getParamStringByValue (kTagLookaheadTime, 0.5, text);
    controller->getParamNormalized (kTagLookaheadTime);
    MemoryStream state;
    controller->getState (&state);
    EXPECT_TRUE (plug->handler().restarts().empty());
    EXPECT_EQ (controller->getParamNormalized (kTagTimeBar), timeBar) << "no meter block taken";

    // The host hands over a value of its own control, as it does after the user set one: the
    // waiting block comes in, and with it the restart, once.
    const double gain = controller->getParamNormalized (kTagOutputGain);
    controller->setParamNormalized (kTagOutputGain, gain);
    EXPECT_EQ (plug->handler().restarts(), (std::vector<int32>{kLatencyChanged}));
    EXPECT_NE (controller->getParamNormalized (kTagTimeBar), timeBar);
    controller->setParamNormalized (kTagOutputGain, gain);
    EXPECT_EQ (plug->handler().restarts().size(), 1u);
}

TEST_F (WithoutHostQueue, aHostReadingTheLatencyAtTheRestartGetsTheNewOne)
{
    // Processing on the controller's own thread, as an offline render does: the restart comes
    // while the block that changed the lookahead is still running.
    LatencyReadingHandler reader (plug->processor());
    ASSERT_EQ (controller->setComponentHandler (&reader), kResultTrue);
    struct Step
    {
        double ms;
        uint32 samples;
    };
    for (Step step : {Step{10.0, 480u}, Step{25.0, 1200u}, Step{0.0, 0u}})
    {
        reader.latencies.clear();
        runBlocks (1, {{kTagLookaheadTime, std::log (step.ms + 1.0) / std::log (1001.0)}});
        deliver();
        EXPECT_EQ (reader.latencies, (std::vector<uint32>{step.samples})) << step.ms << " ms";
    }
    controller->setComponentHandler (&plug->handler());
}

TEST_F (WithoutHostQueue, listValuesBetweenEntriesRunAsShown)
{
    // Rendered with a value between two list entries and with the entry the controller shows
    // for it, the output is the same.
    struct Case
    {
        ParamID tag;
        double between;
        double entry;
        double other; // a different entry: the setting must matter at all
    };
    const Case cases[] = {
        {kTagDuck, 0.3, 0.0, 1.0},              // "No"
        {kTagDuck, 0.7, 1.0, 0.0},              // "Yes"
        {kTagMonitorTrigger, 0.4, 0.0, 1.0},    // "No"
        {kTagAttackShape, 0.3, 1.0 / 3.0, 1.0}, // "S-Curve"
        {kTagSyncAttack, 0.5, 1.0, 0.0},        // "Yes"
        {kTagSyncAttack, 0.49, 0.0, 1.0},       // "No"
    };
    auto render = [this] (ParamID tag, double value)
    {
        TearDown();
        SetUp();
        std::vector<float> out;
        // Silence, then a tone that opens the gate: the attack shows the setting.
        for (int b = 0; b < 28; ++b)
        {
            for (int32 s = 0; s < kBlock; ++s)
                session->in (0)[s] = session->in (1)[s] =
                    b < 12 ? 0.f : 0.5f * static_cast<float> (std::sin (0.05 * (b * kBlock + s)));
            if (b == 0)
            {
                session->inputChanges().add (tag, 0, value);
                session->inputChanges().add (kTagAttackTime, 0, 0.6); // a long attack time
            }
            EXPECT_EQ (session->run (kBlock), kResultOk);
            out.insert (out.end(), session->out (0), session->out (0) + kBlock);
        }
        return out;
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (text (c.tag, c.between), text (c.tag, c.entry));
        auto between = render (c.tag, c.between);
        auto entry = render (c.tag, c.entry);
        auto other = render (c.tag, c.other);
        auto again = render (c.tag, c.entry);
        ASSERT_EQ (entry, again) << "rendering is not repeatable";
        auto mismatch = std::mismatch (between.begin(), between.end(), entry.begin());
        EXPECT_TRUE (mismatch.first == between.end())
            << "tag " << c.tag << " at " << c.between << ": sample "
            << (mismatch.first - between.begin()) << " "
            << (mismatch.first == between.end() ? 0.f : *mismatch.first) << " vs "
            << (mismatch.first == between.end() ? 0.f : *mismatch.second);
        EXPECT_NE (entry, other) << "tag " << c.tag << " makes no difference";
    }
}
