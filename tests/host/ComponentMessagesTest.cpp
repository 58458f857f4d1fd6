// Messages that reach the two components through their connection points, as a careless or
// hostile sender may make them: texts without an attribute list or longer than any buffer,
// data-exchange messages with forged mailbox numbers, and genuine ones replayed. Nothing
// crashes, reads out of bounds or frees what it does not own (the sanitizer tree runs these),
// and the real exchange goes on.
#include "ControllerFixture.h"
#include "MailboxTap.h"
#include "ParamIds.h"

#include "pluginterfaces/base/ustring.h"

#include <cstring>
#include <random>
#include <thread>

using namespace ControllerTests;
using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

class ComponentMessages : public ControllerFixture
{
protected:
    ComponentMessages() : ControllerFixture (false, false) {}

    // A message made by the host, as the SDK's host classes make it.
    IPtr<IMessage> hostMessage (const char* id)
    {
        IMessage* m = nullptr;
        TUID cid, iid;
        std::memcpy (cid, IMessage::iid, sizeof (TUID));
        std::memcpy (iid, IMessage::iid, sizeof (TUID));
        host->createInstance (cid, iid, reinterpret_cast<void**> (&m));
        EXPECT_TRUE (m);
        if (m)
            m->setMessageID (id);
        return owned (m);
    }

    // Both components' connection points, each with its name for the failure messages.
    std::vector<std::pair<const char*, FUnknownPtr<IConnectionPoint>>> points()
    {
        return {{"processor", FUnknownPtr<IConnectionPoint> (plug->component())},
                {"controller", FUnknownPtr<IConnectionPoint> (controller)}};
    }
};

TEST_F (ComponentMessages, textMessagesAreReadSafelyByBothComponents)
{
    // Longer than any buffer a reader could hold on its stack: 300 units, and 4000.
    std::vector<std::basic_string<TChar>> texts;
    for (size_t length : {size_t (300), size_t (4000)})
    {
        std::basic_string<TChar> text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<TChar> ('a' + i % 26);
        texts.push_back (text);
    }
    for (auto& [name, point] : points())
    {
        ASSERT_TRUE (point) << name;
        BareMessage bare ("TextMessage");
        EXPECT_EQ (point->notify (&bare), kResultFalse) << name << ": no attribute list";
        EXPECT_EQ (point->notify (nullptr), kInvalidArgument) << name;

        auto noText = hostMessage ("TextMessage");
        EXPECT_EQ (point->notify (noText), kResultFalse) << name << ": no \"Text\"";

        for (const auto& text : texts)
        {
            auto message = hostMessage ("TextMessage");
            message->getAttributes()->setString ("Text", text.c_str());
            EXPECT_EQ (point->notify (message), kResultOk) << name << ": " << text.size();
        }
        auto other = hostMessage ("BinaryMessage");
        EXPECT_EQ (point->notify (other), kResultFalse) << name;
    }
}

TEST_F (ComponentMessages, forgedMailboxNumbersAreIgnored)
{
    // The processor sends meter blocks through the message fallback (no host queue).
    TestHost::ProcessSession session (*plug, 48000.0, 512);
    ASSERT_EQ (session.start(), kResultOk);
    long frame = 0;
    auto runAndDeliver = [&]
    {
        for (int b = 0; b < 8; ++b)
        {
            for (int32 s = 0; s < 512; ++s)
                session.in (0)[s] = session.in (1)[s] =
                    0.5f * static_cast<float> (std::sin (0.05 * double (frame + s)));
            frame += 512;
            // On the controller's own thread: each block's message delivers it at once.
            ASSERT_EQ (session.run (512), kResultOk);
        }
    };
    runAndDeliver();
    ASSERT_GT (controller->getParamNormalized (kTagMaxInput), 0.8)
        << "meters flow before any forgery";

    // A block that looks like a mailbox to anyone who trusts an address: the first word is
    // what a reader might check, the rest says many blocks at a wild address.
    struct FakeMailbox
    {
        uint32 magic{0x4B4C4458};
        int32 refs{1};
        uint32 words[30];
    } fake;
    std::fill (std::begin (fake.words), std::end (fake.words), 0xFFFFFFFFu);
    std::mt19937_64 random (1234567u);
    std::vector<int64> forged = {0,
                                 1,
                                 -1,
                                 static_cast<int64> (random()),
                                 static_cast<int64> (random()),
                                 static_cast<int64> (reinterpret_cast<intptr_t> (&fake))};

    auto controllerPoint = FUnknownPtr<IConnectionPoint> (controller);
    for (const char* id : {"DataExchangeQueueOpened", "DataExchange", "DataExchangeQueueClosed"})
    {
        for (int64 value : forged)
        {
            auto message = hostMessage (id);
            message->getAttributes()->setInt ("Mailbox", value);
            message->getAttributes()->setInt ("UserContextID", 0);
            message->getAttributes()->setInt ("BlockSize", 88);
            controllerPoint->notify (message);
        }
        BareMessage bare (id);
        controllerPoint->notify (&bare);
    }
    EXPECT_EQ (fake.magic, 0x4B4C4458u) << "the fake was never written or freed";

    // The real exchange is still open: new blocks arrive and move the scope.
    auto timeBar = controller->getParamNormalized (kTagTimeBar);
    runAndDeliver();
    EXPECT_NE (controller->getParamNormalized (kTagTimeBar), timeBar) << "meters still flow";
    session.stop();
}

TEST_F (ComponentMessages, genuineMessagesReplayedChangeNothing)
{
    MailboxTap tap (*plug);
    ASSERT_TRUE (tap.insert());
    TestHost::ProcessSession session (*plug, 48000.0, 512);
    auto controllerPoint = FUnknownPtr<IConnectionPoint> (controller);
    auto replay = [&] (const char* id, int64 mailbox)
    {
        auto message = hostMessage (id);
        message->getAttributes()->setInt ("Mailbox", mailbox);
        message->getAttributes()->setInt ("UserContextID", 0);
        message->getAttributes()->setInt ("BlockSize", 88);
        EXPECT_EQ (controllerPoint->notify (message), kResultOk) << id;
    };
    long frame = 0;
    auto metersFlow = [&]
    {
        auto timeBar = controller->getParamNormalized (kTagTimeBar);
        for (int b = 0; b < 8; ++b)
        {
            for (int32 s = 0; s < 512; ++s)
                session.in (0)[s] = session.in (1)[s] =
                    0.5f * static_cast<float> (std::sin (0.05 * double (frame + s)));
            frame += 512;
            EXPECT_EQ (session.run (512), kResultOk);
        }
        return controller->getParamNormalized (kTagTimeBar) != timeBar;
    };

    ASSERT_EQ (session.start(), kResultOk);
    const int64 first = tap.mailbox();
    ASSERT_NE (first, 0);
    ASSERT_TRUE (metersFlow());
    // The mailbox in use, opened again, twice.
    replay ("DataExchangeQueueOpened", first);
    replay ("DataExchangeQueueOpened", first);
    EXPECT_TRUE (metersFlow()) << "opened twice";

    // A new activation opens a new mailbox; the old one is gone.
    session.stop();
    ASSERT_EQ (session.start(), kResultOk);
    const int64 second = tap.mailbox();
    ASSERT_NE (second, first);
    replay ("DataExchangeQueueClosed", first);
    replay ("DataExchangeQueueOpened", first);
    EXPECT_TRUE (metersFlow()) << "the old mailbox closed and opened again";
    session.stop();
    replay ("DataExchangeQueueClosed", second);
    tap.remove();
}

} // namespace
