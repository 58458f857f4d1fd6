// Meter reception and parameter sync on the UI thread while the audio thread processes: the
// memory the meter block shares is touched by both at once (run under ThreadSanitizer too).
// The message fallback's opening and closing arrive on another thread than the UI thread's
// deliveries.
#include "ControllerFixture.h"
#include "MailboxTap.h"
#include "ParamIds.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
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

namespace
{

// No host queue: the processor's meter blocks go through the message fallback's mailbox.
class MailboxMessagesOffTheUiThread : public ControllerFixture
{
protected:
    MailboxMessagesOffTheUiThread() : ControllerFixture (true, false) {}

    // A message as the host makes it, naming a mailbox; made and sent on any thread.
    void send (const char* id, int64 mailbox)
    {
        IMessage* made = nullptr;
        TUID cid, iid;
        std::memcpy (cid, IMessage::iid, sizeof (TUID));
        std::memcpy (iid, IMessage::iid, sizeof (TUID));
        host->createInstance (cid, iid, reinterpret_cast<void**> (&made));
        ASSERT_TRUE (made);
        IPtr<IMessage> message = owned (made);
        message->setMessageID (id);
        message->getAttributes()->setInt ("Mailbox", mailbox);
        message->getAttributes()->setInt ("UserContextID", 0);
        message->getAttributes()->setInt ("BlockSize", 88);
        controllerPoint->notify (message);
    }

    // Taken once: the SDK's reference count is not to be raced.
    IPtr<IConnectionPoint> controllerPoint;
};

} // namespace

// A host's main thread passes on "DataExchangeQueueOpened" and "DataExchangeQueueClosed" of the
// genuine mailbox, again and again, while the UI thread delivers its blocks and the audio thread
// sends them.
TEST_F (MailboxMessagesOffTheUiThread, openingAndClosingWaitForTheUiThread)
{
    controllerPoint = FUnknownPtr<IConnectionPoint> (controller);
    ASSERT_TRUE (controllerPoint);
    MailboxTap tap (*plug);
    ASSERT_TRUE (tap.insert());
    TestHost::ProcessSession session (*plug, kRate, kBlock);
    ASSERT_EQ (session.start(), kResultOk);
    const int64 mailbox = tap.mailbox();
    ASSERT_NE (mailbox, 0);

    std::atomic<int> running{2};
    std::thread audio (
        [&]
        {
            for (int b = 0; b < 400; ++b)
            {
                for (int32 s = 0; s < kBlock; ++s)
                    session.in (0)[s] = session.in (1)[s] =
                        0.5f * static_cast<float> (std::sin (0.05 * (b * kBlock + s)));
                session.run (kBlock);
            }
            running.fetch_sub (1);
        });
    std::thread mainThread (
        [&]
        {
            // Ends opened, so the exchange is in use again afterwards.
            for (int i = 0; i < 1000; ++i)
                send (i % 2 == 0 ? "DataExchangeQueueClosed" : "DataExchangeQueueOpened", mailbox);
            running.fetch_sub (1);
        });
    while (running.load() > 0)
    {
        // The UI thread's deliveries: the doorbell passed on late, and the run loop's timer.
        send ("DataExchange", mailbox);
        runLoop()->fireTimers();
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    audio.join();
    mainThread.join();

    // The last opening is applied with the next delivery, and blocks flow again.
    runLoop()->fireTimers();
    auto timeBar = controller->getParamNormalized (kTagTimeBar);
    for (int b = 0; b < 40; ++b)
    {
        for (int32 s = 0; s < kBlock; ++s)
            session.in (0)[s] = session.in (1)[s] = 0.5f;
        session.run (kBlock);
        runLoop()->fireTimers();
    }
    EXPECT_NE (controller->getParamNormalized (kTagTimeBar), timeBar) << "meters flow";
    EXPECT_GT (controller->getParamNormalized (kTagMaxInput), 0.5);
    session.stop();
    tap.remove();
    controllerPoint = nullptr;
}
