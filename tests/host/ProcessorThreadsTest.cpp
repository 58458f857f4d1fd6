// The processor's set-up and connection calls on the main thread while another thread keeps
// calling process, as a host that tears down or reconfigures during playback does: set-up while
// active is refused and changes nothing, and disconnecting, reconnecting and toggling the
// activation neither hangs nor touches freed memory (run under both sanitizers).
#include "ParamIds.h"
#include "RunLoop.h"
#include "TestHost.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 128;

struct Plug
{
    explicit Plug (bool hostQueue) : host (hostQueue)
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE, error);
        EXPECT_TRUE (module) << error;
        if (module)
            plug = std::make_unique<TestHost::PlugProvider> (*module, host);
    }
    bool ok() const { return plug && plug->ok(); }

    // The UI thread's turns: the host queue's dispatch and the run loop's timers.
    void uiTurn()
    {
        host.dataExchange().dispatch();
        host.runLoop().fireTimers();
    }

    TestHost::RunLoopHostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
};

// A thread that calls process until stopped, with a tone loud enough to open the gate.
class AudioThread
{
public:
    explicit AudioThread (TestHost::ProcessSession& session_) : session (session_)
    {
        thread = std::thread (
            [this]
            {
                int64_t n = 0;
                while (!stopped.load())
                {
                    for (int32 s = 0; s < kBlock; ++s, ++n)
                        session.in (0)[s] = session.in (1)[s] =
                            0.5f * static_cast<float> (std::sin (0.05 * static_cast<double> (n)));
                    session.run (kBlock);
                    blocks.fetch_add (1);
                }
            });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopped.store (true);
        if (thread.joinable())
            thread.join();
    }
    // Waits until the thread has run count more blocks.
    void waitForBlocks (int count)
    {
        int target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

private:
    TestHost::ProcessSession& session;
    std::atomic<bool> stopped{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

// A state with every value at the table default but Lookahead Time, which sets the latency.
std::vector<uint8_t> stateWithLookahead (TestHost::PlugProvider& plug, double ms)
{
    auto bytes = plug.getState();
    float value = static_cast<float> (std::log (ms + 1.0) / std::log (1001.0));
    std::memcpy (bytes.data() + 4 * kTagLookaheadTime, &value, 4);
    return bytes;
}

TEST (ProcessorThreads, SetUpWhileActiveIsRefusedAndChangesNothing)
{
    Plug p (false);
    ASSERT_TRUE (p.ok());
    ASSERT_EQ (p.plug->setState (stateWithLookahead (*p.plug, 10.0)), kResultOk);
    TestHost::ProcessSession session (*p.plug, kRate, kBlock);
    ASSERT_EQ (session.start(), kResultOk);
    IAudioProcessor* processor = p.plug->processor();
    ASSERT_EQ (processor->getLatencySamples(), 480u);

    AudioThread audio (session);
    audio.waitForBlocks (4);
    // Rates whose lookahead memory differs from the one in use, and the arrangements.
    for (double rate : {96000.0, 8000.0, 192000.0, 44100.0})
    {
        ProcessSetup setup{kRealtime, kSample32, 4 * kBlock, rate};
        EXPECT_EQ (processor->setupProcessing (setup), kResultFalse) << rate;
        SpeakerArrangement ins[2] = {SpeakerArr::kMono, SpeakerArr::kStereo};
        SpeakerArrangement outs[1] = {SpeakerArr::kMono};
        EXPECT_EQ (processor->setBusArrangements (ins, 2, outs, 1), kResultFalse);
        audio.waitForBlocks (4);
    }
    EXPECT_EQ (processor->getLatencySamples(), 480u) << "still the 48 kHz latency";
    SpeakerArrangement main = 0;
    EXPECT_EQ (processor->getBusArrangement (kInput, 0, main), kResultTrue);
    EXPECT_EQ (main, SpeakerArr::kStereo);
    audio.stop();

    // Once inactive the set-up is taken.
    session.stop();
    ProcessSetup setup{kRealtime, kSample32, kBlock, 96000.0};
    EXPECT_EQ (processor->setupProcessing (setup), kResultOk);
    EXPECT_EQ (processor->getLatencySamples(), 960u);
}

// The host's main thread disconnects, reconnects and toggles the activation, round after
// round, while its audio thread keeps processing; afterwards meter blocks still flow.
class LifecycleWhileProcessing : public ::testing::TestWithParam<bool>
{
};

TEST_P (LifecycleWhileProcessing, NeitherHangsNorFreesWhatProcessUses)
{
    const bool hostQueue = GetParam();
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        Plug p (hostQueue);
        ASSERT_TRUE (p.ok());
        TestHost::ProcessSession session (*p.plug, kRate, kBlock);
        ASSERT_EQ (session.start(), kResultOk);
        FUnknownPtr<IConnectionPoint> processorPoint (p.plug->component());
        ASSERT_TRUE (processorPoint);
        IConnectionPoint* proxy = &p.plug->toController();
        IComponent* component = p.plug->component();

        AudioThread audio (session);
        for (int round = 0; round < 200; ++round)
        {
            EXPECT_EQ (processorPoint->disconnect (proxy), kResultOk);
            EXPECT_EQ (processorPoint->connect (proxy), kResultOk);
            EXPECT_EQ (component->setActive (false), kResultOk);
            EXPECT_EQ (component->setActive (true), kResultOk);
            // The UI thread's turn: blocks sent so far reach the controller.
            p.uiTurn();
            if (round % 20 == 0)
                audio.waitForBlocks (1);
        }
        audio.waitForBlocks (4);
        audio.stop();

        // Still whole: the last activation's exchange carries meter blocks to the controller.
        IEditController* controller = p.plug->controller();
        double before = controller->getParamNormalized (kTagTimeBar);

        for (int b = 0; b < 40; ++b)
        {
            for (int32 s = 0; s < kBlock; ++s)
                session.in (0)[s] = session.in (1)[s] = 0.5f;
            EXPECT_EQ (session.run (kBlock), kResultOk);
            p.uiTurn();
        }
        EXPECT_NE (controller->getParamNormalized (kTagTimeBar), before)
            << (hostQueue ? "host queue" : "message fallback") << ", repeat " << repeat;
        EXPECT_GT (controller->getParamNormalized (kTagMaxInput), 0.5);
        session.stop();
    }
}

INSTANTIATE_TEST_SUITE_P (ProcessorThreads, LifecycleWhileProcessing, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& param)
                          { return param.param ? "HostQueue" : "MessageFallback"; });

} // namespace
