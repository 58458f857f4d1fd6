// The message sub-controller with the real controller, fake views and a peer that records the
// messages sent to the processor.
#include "EffUIMessageController.h"
#include "EffController.h"

#include "base/source/fstreamer.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace MyCompanyName;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// One recorded message: its id, plus the "Text" string and "MyData" bytes when they are present.
struct SentMessage
{
    std::string id;
    std::u16string text;
    std::vector<uint8_t> binary;
};

// The processor's end of the connection: keeps what arrives.
class RecordingPeer : public IConnectionPoint
{
public:
    std::vector<SentMessage> messages;

    tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
    // The attributes are copied into owned strings and bytes, so the record stays usable after
    // notify returns.
    tresult PLUGIN_API notify (IMessage* message) override
    {
        SentMessage sent;
        sent.id = message->getMessageID();
        if (auto* attributes = message->getAttributes())
        {
            // The buffer is zero-filled, so the text is terminated and char_traits can find its
            // length.
            TChar text[256] = {};
            if (attributes->getString ("Text", text, sizeof (text)) == kResultOk)
                sent.text.assign (text, text + std::char_traits<TChar>::length (text));
            const void* data = nullptr;
            uint32 size = 0;
            if (attributes->getBinary ("MyData", data, size) == kResultOk)
                sent.binary.assign (static_cast<const uint8_t*> (data),
                                    static_cast<const uint8_t*> (data) + size);
        }
        messages.push_back (sent);
        return kResultOk;
    }
    // Only IConnectionPoint and FUnknown are answered. Every other query gets kNoInterface and a
    // null pointer.
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, IConnectionPoint::iid) ||
            FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The counts are fixed because the peer is a fixture member whose lifetime ends with the
    // fixture, not with a release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class FakeTextField : public IMessageTextField
{
public:
    std::string text;
    std::vector<IMessageTextFieldListener*> listeners;
    int setTextCalls = 0;

    // Each listener is told before the field goes. Iterating a copy keeps the loop valid when a
    // listener removes itself during the call.
    ~FakeTextField() override
    {
        auto copy = listeners;
        for (auto* listener : copy)
            listener->textFieldWillDelete (this);
    }
    const char* getText() const override { return text.c_str(); }
    // setTextCalls counts the texts the controller pushes into the field.
    void setText (const char* utf8) override
    {
        text = utf8;
        ++setTextCalls;
    }
    void addTextFieldListener (IMessageTextFieldListener* listener) override
    {
        listeners.push_back (listener);
    }
    void removeTextFieldListener (IMessageTextFieldListener* listener) override
    {
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener),
                         listeners.end());
    }
    // Ends editing for every listener. It iterates a copy for the same reason as the destructor.
    void loseFocus()
    {
        auto copy = listeners;
        for (auto* listener : copy)
            listener->textFieldLostFocus (this);
    }
};

class FakeControl : public IMessageControl
{
public:
    FakeControl (int32_t tag_, float value_) : tag (tag_), value (value_) {}
    int32_t tag;
    float value;
    int redraws = 0;

    int32_t getTag() const override { return tag; }
    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    void redraw() override { ++redraws; }
};

class MessageControllerTest : public ::testing::Test
{
protected:
    // Each test gets a controller that has been initialised with the host application and
    // connected to the peer. An ASSERT failure stops the test before it runs.
    void SetUp() override
    {
        controller = new EffController;
        ASSERT_EQ (controller->initialize (&hostApp), kResultOk);
        ASSERT_EQ (controller->connect (&peer), kResultOk);
    }
    // Skipped when a test has already released the controller and set the pointer to null.
    void TearDown() override
    {
        if (controller)
        {
            controller->disconnect (&peer);
            controller->terminate();
            controller->release();
        }
    }
    std::unique_ptr<IMessageSubController> make()
    {
        // The unique_ptr deletes the sub-controller when it goes out of scope.
        return std::unique_ptr<IMessageSubController> (
            controller->createSubController ("MessageController"));
    }
    // What a field of a new sub-controller is shown: the controller's stored text.
    std::string storedText()
    {
        // The field is declared before sub, so sub is destroyed first and can leave the field's
        // listener list while the field still exists.
        FakeTextField field;
        auto sub = make();
        sub->verifyTextField (&field);
        return field.text;
    }

    HostApplication hostApp;
    RecordingPeer peer;
    // A raw pointer, released in TearDown or by a test that nulls it.
    EffController* controller = nullptr;
};

} // namespace

TEST_F (MessageControllerTest, onlyTheExactNameMakesOne)
{
    // The match is exact and case-sensitive. A null name also returns null instead of failing.
    for (const char* name : {"messagecontroller", "MessageController2", "Message", "",
                             static_cast<const char*> (nullptr)})
        EXPECT_EQ (controller->createSubController (name), nullptr) << (name ? name : "null");
    auto sub = make();
    EXPECT_NE (sub, nullptr);
}

TEST_F (MessageControllerTest, theLaterFieldIsServedAndTheEarlierReleased)
{
    auto sub = make();
    FakeTextField first, second;
    sub->verifyTextField (&first);
    sub->verifyTextField (&second);
    // Giving the sub-controller a second field drops its listener from the first.
    EXPECT_TRUE (first.listeners.empty());
    ASSERT_EQ (second.listeners.size(), 1u);

    first.text = "from the first";
    first.loseFocus();
    // The released first field losing focus must not change the stored text, which stays empty.
    EXPECT_EQ (storedText(), "");
    second.text = "from the second";
    second.loseFocus();
    EXPECT_EQ (storedText(), "from the second");
}

TEST_F (MessageControllerTest, storedTextIsCutAt127UnitsWithoutSplittingAPair)
{
    struct Case
    {
        std::string typed;
        std::string stored;
    };
    const std::string note = "\xF0\x9F\x8E\xB5"; // two UTF-16 units
    // The limit is 127 UTF-16 units. 126 'x' plus a two-unit pair would need 128, so the whole
    // pair goes. 125 'x' plus the pair is exactly 127, so only the "y" is cut. An invalid byte is
    // expected back as the three bytes shown.
    const Case cases[] = {
        {std::string (200, 'x'), std::string (127, 'x')},
        {std::string (126, 'x') + note, std::string (126, 'x')},
        {std::string (125, 'x') + note + "y", std::string (125, 'x') + note},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases)
    {
        // Each case uses a new sub-controller. storedText reads the result through yet another
        // one.
        auto sub = make();
        FakeTextField field;
        sub->verifyTextField (&field);
        field.text = c.typed;
        field.loseFocus();
        EXPECT_EQ (storedText(), c.stored);
    }
}

TEST_F (MessageControllerTest, releasingTheSendControlSendsTextThenBytes)
{
    auto sub = make();
    FakeTextField field;
    sub->verifyTextField (&field);
    field.text = "hello";

    struct Case
    {
        int32_t tag;
        float value;
        bool sends;
    };
    // Only tag 1000 at value 1 sends. A half-pressed 0.5, a released 0 or another tag send
    // nothing.
    const Case cases[] = {
        {1000, 1.f, true}, {1000, 0.5f, false}, {1000, 0.f, false}, {999, 1.f, false}};
    for (const auto& c : cases)
    {
        peer.messages.clear();
        FakeControl control (c.tag, c.value);
        sub->controlEndEdit (&control);
        if (!c.sends)
        {
            EXPECT_TRUE (peer.messages.empty()) << c.tag << " at " << c.value;
            // With nothing sent, the control's value is left as it was.
            EXPECT_EQ (control.value, c.value);
            continue;
        }
        ASSERT_EQ (peer.messages.size(), 2u);
        EXPECT_EQ (peer.messages[0].id, "TextMessage");
        EXPECT_EQ (peer.messages[0].text, u"hello");
        EXPECT_EQ (peer.messages[1].id, "BinaryMessage");
        ASSERT_EQ (peer.messages[1].binary.size(), 100u);
        // The binary message carries the bytes 0 to 99 in order.
        for (size_t i = 0; i < 100; ++i)
            EXPECT_EQ (peer.messages[1].binary[i], i);
        // After sending, the control is set back to 0 and redrawn exactly once.
        EXPECT_EQ (control.value, 0.f);
        EXPECT_EQ (control.redraws, 1);
    }
}

TEST_F (MessageControllerTest, sentTextIsCutAt255UnitsWithoutSplittingAPair)
{
    auto sub = make();
    FakeTextField field;
    sub->verifyTextField (&field);
    // 254 units plus a two-unit pair would need 256, which is over 255, so the pair is dropped
    // whole and 254 'x' remain.
    field.text = std::string (254, 'x') + "\xF0\x9F\x8E\xB5";
    FakeControl control (1000, 1.f);
    sub->controlEndEdit (&control);
    ASSERT_FALSE (peer.messages.empty());
    EXPECT_EQ (peer.messages[0].text, std::u16string (254, u'x'));
}

TEST_F (MessageControllerTest, aDeletedFieldIsForgotten)
{
    auto sub = make();
    {
        // The field is destroyed at the end of this block.
        FakeTextField field;
        sub->verifyTextField (&field);
    } // the field tells its listener it goes
    FakeControl control (1000, 1.f);
    sub->controlEndEdit (&control);
    // With the field forgotten, only the binary message goes out and no text message.
    ASSERT_EQ (peer.messages.size(), 1u);
    EXPECT_EQ (peer.messages[0].id, "BinaryMessage");
}

TEST_F (MessageControllerTest, controllerStatePushesTheTextIntoListedFieldsOnly)
{
    // Both fields are declared before the sub-controllers, so they outlive them.
    FakeTextField kept, gone;
    auto subKept = make();
    subKept->verifyTextField (&kept);
    kept.text = "A";
    kept.loseFocus();
    {
        auto subGone = make();
        subGone->verifyTextField (&gone);
    } // removes itself from the controller's list

    // The byte-order flag of any value is accepted and never swaps the text.
    for (uint8 flag : {uint8 (0), uint8 (1), uint8 (0xFF)})
    {
        MemoryStream stream;
        // The state is a single byte, the flag, rewound below so setState reads it from the start.
        IBStreamer (&stream, kLittleEndian).writeInt8u (flag);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        kept.text = "changed in the field";
        // gone's count is taken before setState so the check can show nothing was pushed to it.
        int goneCalls = gone.setTextCalls;
        EXPECT_EQ (controller->setState (&stream), kResultOk);
        // The stored "A" overwrites what was typed, which shows the state pushed the text into the
        // listed field.
        EXPECT_EQ (kept.text, "A");
        EXPECT_EQ (gone.setTextCalls, goneCalls);
    }
}

TEST_F (MessageControllerTest, aSubControllerOutlivingTheControllerLeavesItAlone)
{
    auto sub = make();
    FakeTextField field;
    sub->verifyTextField (&field);
    // The controller is torn down here and the pointer nulled so TearDown does not release it
    // again.
    controller->disconnect (&peer);
    controller->terminate();
    controller->release();
    controller = nullptr;

    FakeControl control (1000, 1.f);
    sub->controlEndEdit (&control); // nothing to send through
    field.loseFocus();
    // Even with no peer, releasing the send control still sets it back to 0.
    EXPECT_EQ (control.value, 0.f);
    sub.reset();
    // Destroying the sub-controller takes its listener off the field.
    EXPECT_TRUE (field.listeners.empty());
}
