// The built bundle loaded through the test host, with the controller's interfaces at hand.
#pragma once

#include "RunLoop.h"
#include "TestHost.h"

#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ControllerTests
{

using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;
using Steinberg::Vst::TChar;

// Copies UTF-16 code units up to the first zero into a std::string, turning any unit at 0x80 or
// above into '?', so "µs" comes back as "?s"; a null pointer gives an empty string.
inline std::string narrow (const TChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += *text < 0x80 ? static_cast<char> (*text) : '?';
    return s;
}

// Widens byte by byte; the cast through unsigned char keeps bytes above 0x7F from sign-extending,
// and a multibyte UTF-8 sequence becomes one unit per byte. The loop dereferences at once, so text
// must not be null.
inline std::basic_string<TChar> wide (const char* text)
{
    std::basic_string<TChar> s;
    for (; *text; ++text)
        s += static_cast<TChar> (static_cast<unsigned char> (*text));
    return s;
}

// A message without an attribute list, as a careless host might hand one over.
class BareMessage : public Steinberg::Vst::IMessage
{
public:
    // Keeps the pointer, not a copy of the characters, so the string passed in must outlive the
    // message.
    explicit BareMessage (const char* id_) : id (id_) {}
    Steinberg::FIDString PLUGIN_API getMessageID() override { return id; }
    void PLUGIN_API setMessageID (Steinberg::FIDString) override {}
    // Always null, which is the case the tests hand to the controller.
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }
    // Answers no interface for every id, FUnknown's own included, and clears the out pointer
    // first.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Fixed counts with no deletion: the message lives only as long as its owner's scope,
    // typically a local in a test.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const char* id;
};

// Each test gets its own host context, the bundle loaded afresh in SetUp, and the controller taken
// from the plug provider.
class ControllerFixture : public ::testing::Test
{
protected:
    // With a run loop in the host context, or without, as hosts differ.
    explicit ControllerFixture (bool offerRunLoop = false, bool offerDataExchange = false)
    {
#if SMTG_OS_LINUX
        // The run-loop context exists only on Linux; elsewhere offerRunLoop is ignored and the
        // plain context below is used.
        if (offerRunLoop)
            host = std::make_unique<TestHost::RunLoopHostContext> (offerDataExchange);
#endif
        if (!host)
            host = std::make_unique<TestHost::HostContext> (offerDataExchange);
    }

    // The module must be loaded before the provider that is built on it; a failed ASSERT here ends
    // SetUp early, gtest then skips the test body, and controller stays null.
    void SetUp() override
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE, error);
        ASSERT_TRUE (module) << error;
        plug = std::make_unique<TestHost::PlugProvider> (*module, *host);
        ASSERT_TRUE (plug->ok()) << plug->error();
        controller = plug->controller();
    }

    void TearDown() override
    {
        // The plug goes first, so the plug-in's objects are gone before the module that holds
        // their code; host is destroyed after both, with the fixture.
        plug.reset();
        module.reset();
    }

    // EXPECT rather than ASSERT: when the controller refuses, the test goes on and gets the text
    // of the zeroed buffer, an empty string.
    std::string text (ParamID tag, ParamValue value)
    {
        Steinberg::Vst::String128 string{};
        EXPECT_EQ (controller->getParamStringByValue (tag, value, string), Steinberg::kResultTrue)
            << "tag " << tag;
        return narrow (string);
    }

    std::string currentText (ParamID tag)
    {
        return text (tag, controller->getParamNormalized (tag));
    }

#if SMTG_OS_LINUX
    // The host's run loop, where the fixture offers one; null otherwise.
    TestHost::RunLoop* runLoop()
    {
        auto* withLoop = dynamic_cast<TestHost::RunLoopHostContext*> (host.get());
        return withLoop ? &withLoop->runLoop() : nullptr;
    }
#endif

    // Queries the controller for Interface; the pointer tests false when the controller does not
    // offer it.
    template <typename Interface> Steinberg::FUnknownPtr<Interface> as()
    {
        return Steinberg::FUnknownPtr<Interface> (controller);
    }

    std::unique_ptr<TestHost::HostContext> host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    // Not owned: it belongs to plug, and is only valid between SetUp and TearDown.
    Steinberg::Vst::IEditController* controller = nullptr;
};

} // namespace ControllerTests
