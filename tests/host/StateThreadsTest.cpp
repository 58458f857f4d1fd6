// Component state loaded and saved on the main thread while the audio thread processes: no
// data race, a save right after a load returns the load, and the load reaches the engine. Two
// threads that load at once take turns: no race, and what is saved afterwards is one whole load.
#include "TestHost.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{

using namespace Steinberg;

constexpr int32 kValues = 102;
constexpr int32 kLookaheadTime = 34; // set A's entry; set B's is 50 further
constexpr double kRate = 48000.0;

std::vector<uint8_t> stateBytes (int variant, double lookaheadMs)
{
    std::vector<float> values (kValues);
    for (int32 i = 0; i < kValues; ++i)
        values[i] = static_cast<float> ((i * 31 + variant * 7) % 100) / 100.f;
    values[0] = 0.f;  // set A
    values[26] = 0.f; // Sync Lookahead off
    values[kLookaheadTime] = static_cast<float> (std::log (lookaheadMs + 1.0) / std::log (1001.0));
    // The entries of the tags without a parameter are saved as 0.
    for (int32 entry : {2, 7, 10, 52, 57, 60})
        values[entry] = 0.f;
    std::vector<uint8_t> bytes (kValues * 4);
    for (int32 i = 0; i < kValues; ++i)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &values[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t> (bits >> (8 * b));
    }
    return bytes;
}

uint32 samplesOf (double ms)
{
    return static_cast<uint32> (static_cast<float> (ms) * static_cast<float> (kRate) * 0.001f +
                                0.5f);
}

struct Plug
{
    Plug()
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE, error);
        EXPECT_TRUE (module) << error;
        if (module)
            plug = std::make_unique<TestHost::PlugProvider> (*module, host);
    }
    std::unique_ptr<TestHost::Module> module;
    TestHost::HostContext host;
    std::unique_ptr<TestHost::PlugProvider> plug;
};

TEST (StateThreads, LoadsAndSavesDuringProcessing)
{
    Plug p;
    ASSERT_TRUE (p.plug && p.plug->ok());
    TestHost::ProcessSession session (*p.plug, kRate, 128);
    ASSERT_EQ (session.start(), kResultOk);

    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            int32 block = 0;
            while (!stop.load())
            {
                for (int32 s = 0; s < 128; ++s)
                    session.in (0)[s] = session.in (1)[s] =
                        0.3f * static_cast<float> (std::sin (0.01 * (block * 128 + s)));
                session.run (128);
                ++block;
            }
        });

    std::vector<uint8_t> last;
    for (int variant = 0; variant < 150; ++variant)
    {
        last = stateBytes (variant, variant % 20);
        ASSERT_EQ (p.plug->setState (last), kResultOk);
        // Saved right after the load, whether or not a block took it yet.
        EXPECT_EQ (p.plug->getState(), last) << "variant " << variant;
        (void)p.plug->processor()->getLatencySamples();
        if (variant % 10 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // The last load reaches the engine within a few blocks.
    uint32 expected = samplesOf (149 % 20);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (p.plug->processor()->getLatencySamples() != expected &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    stop.store (true);
    audio.join();

    EXPECT_EQ (p.plug->processor()->getLatencySamples(), expected);
    EXPECT_EQ (p.plug->getState(), last);
    session.stop();
    EXPECT_EQ (p.plug->getState(), last);
}

// Two hosts' threads load at once, each its own series of states, while the audio thread runs
// and then while it does not; afterwards the save is one of the loaded states, never a mix.
TEST (StateThreads, LoadsFromTwoThreadsTakeTurns)
{
    Plug p;
    ASSERT_TRUE (p.plug && p.plug->ok());
    TestHost::ProcessSession session (*p.plug, kRate, 128);
    ASSERT_EQ (session.start(), kResultOk);

    constexpr int kLoads = 60;
    std::vector<std::vector<uint8_t>> states[2];
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kLoads; ++i)
            states[writer].push_back (stateBytes (1000 * (writer + 1) + i, (writer * 7 + i) % 20));
    auto isOneOfTheLoads = [&] (const std::vector<uint8_t>& saved)
    {
        for (const auto& series : states)
            for (const auto& state : series)
                if (saved == state)
                    return true;
        return false;
    };
    auto loadAtOnce = [&]
    {
        std::atomic<int> ready{0};
        auto writer = [&] (int w)
        {
            ready.fetch_add (1);
            while (ready.load() < 2)
                std::this_thread::yield();
            // Straight to the processor: the controller is the UI thread's alone.
            for (auto state : states[w])
            {
                Steinberg::MemoryStream stream (state.data(), static_cast<TSize> (state.size()));
                EXPECT_EQ (p.plug->component()->setState (&stream), kResultOk);
            }
        };
        std::thread a (writer, 0), b (writer, 1);
        a.join();
        b.join();
    };

    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            while (!stop.load())
                session.run (128);
        });
    loadAtOnce();
    EXPECT_TRUE (isOneOfTheLoads (p.plug->getState()));
    stop.store (true);
    audio.join();
    session.stop();
    EXPECT_TRUE (isOneOfTheLoads (p.plug->getState()));

    // Inactive: each load goes straight into the engine and the histories.
    loadAtOnce();
    EXPECT_TRUE (isOneOfTheLoads (p.plug->getState()));
}

TEST (StateThreads, ALoadNoBlockTookIsAppliedWhenProcessingStops)
{
    Plug p;
    ASSERT_TRUE (p.plug && p.plug->ok());
    TestHost::ProcessSession session (*p.plug, kRate, 128);
    ASSERT_EQ (session.start(), kResultOk);
    auto bytes = stateBytes (3, 10.0);
    ASSERT_EQ (p.plug->setState (bytes), kResultOk);
    EXPECT_EQ (p.plug->getState(), bytes);
    EXPECT_EQ (p.plug->processor()->getLatencySamples(), 0u); // not applied while active
    session.stop();
    EXPECT_EQ (p.plug->processor()->getLatencySamples(), samplesOf (10.0));
    EXPECT_EQ (p.plug->getState(), bytes);
}

TEST (StateThreads, ALoadWhileInactiveAppliesAtOnce)
{
    Plug p;
    ASSERT_TRUE (p.plug && p.plug->ok());
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 128, kRate};
    ASSERT_EQ (p.plug->processor()->setupProcessing (setup), kResultOk);
    auto bytes = stateBytes (5, 10.0);
    ASSERT_EQ (p.plug->setState (bytes), kResultOk);
    EXPECT_EQ (p.plug->processor()->getLatencySamples(), samplesOf (10.0));
    EXPECT_EQ (p.plug->getState(), bytes);
}

} // namespace
