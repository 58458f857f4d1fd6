// Meter reception and parameter sync on the UI thread while the audio thread processes: the
// memory the meter block shares is touched by both at once (run under ThreadSanitizer too).
#include "ControllerFixture.h"
#include "ParamIds.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ControllerTests;
using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 256;

class ConcurrentFixture : public ControllerFixture
{
protected:
    // The host's run loop gives the controller its UI-thread time.
    explicit ConcurrentFixture (bool offerDataExchange)
        : ControllerFixture (true, offerDataExchange)
    {
    }

    void runConcurrently()
    {
        TestHost::ProcessSession session (*plug, kRate, kBlock);
        ASSERT_EQ (session.start(), kResultOk);
        std::atomic<bool> stop{false};
        std::thread audio (
            [&]
            {
                for (int b = 0; b < 600 && !stop.load(); ++b)
                {
                    for (int32 s = 0; s < kBlock; ++s)
                        session.in (0)[s] = session.in (1)[s] =
                            (b % 40 < 20 ? 0.5f : 0.01f) *
                            static_cast<float> (std::sin (0.05 * (b * kBlock + s)));
                    // The processor changes values by itself now and then: pattern steps, paste.
                    if (b % 50 == 10)
                        session.inputChanges().add (kTagNextPattern, 0, 1.0);
                    if (b % 50 == 11)
                        session.inputChanges().add (kTagNextPattern, 0, 0.0);
                    if (b % 200 == 100)
                        session.inputChanges().add (kTagPaste, 0, 1.0);
                    session.run (kBlock);
                }
                stop.store (true);
            });
        int deliveries = 0;
        while (!stop.load())
        {
            host->dataExchange().dispatch();
            runLoop()->fireTimers();
            ++deliveries;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        audio.join();
        host->dataExchange().dispatch();
        runLoop()->fireTimers();
        session.stop();
        EXPECT_GT (deliveries, 0);

        // The pattern steps reached the host as edits of Skip Pattern, bracketed.
        auto edits = plug->handler().edits();
        int patternEdits = 0;
        for (size_t i = 0; i < edits.size(); ++i)
            if (edits[i].kind == TestHost::EditRecord::kPerform && edits[i].id == 19)
            {
                ++patternEdits;
                ASSERT_GT (i, 0u);
                EXPECT_EQ (edits[i - 1].kind, TestHost::EditRecord::kBegin);
            }
        EXPECT_GT (patternEdits, 0);
        EXPECT_GT (controller->getParamNormalized (kTagTimeBar), 0.0) << "the scope moved";
    }
};

class ConcurrentWithHostQueue : public ConcurrentFixture
{
protected:
    ConcurrentWithHostQueue() : ConcurrentFixture (true) {}
};

class ConcurrentWithoutHostQueue : public ConcurrentFixture
{
protected:
    ConcurrentWithoutHostQueue() : ConcurrentFixture (false) {}
};

} // namespace

TEST_F (ConcurrentWithHostQueue, meterReceptionBesideProcessing)
{
    runConcurrently();
}

TEST_F (ConcurrentWithoutHostQueue, meterReceptionBesideProcessing)
{
    runConcurrently();
}
