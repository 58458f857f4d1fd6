// A connection point a test places between the processor and the host's proxy to the
// controller: it passes every message on and notes the mailbox number of the message
// fallback's "DataExchangeQueueOpened", so that a test can replay the fallback's genuine
// messages as a host might deliver them.
#pragma once

#include "TestHost.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <cstring>

namespace ControllerTests
{

class MailboxTap : public Steinberg::Vst::IConnectionPoint
{
public:
    explicit MailboxTap (TestHost::PlugProvider& plug_)
        : plug (plug_), processor (plug_.component())
    {
    }

    // Reconnects the processor through the tap; remove () puts the host's proxy back.
    bool insert()
    {
        return processor && processor->disconnect (&plug.toController()) == Steinberg::kResultOk &&
               processor->connect (this) == Steinberg::kResultOk;
    }
    void remove()
    {
        if (processor && processor->disconnect (this) == Steinberg::kResultOk)
            processor->connect (&plug.toController());
    }

    // The number of the mailbox opened last; 0 before any.
    Steinberg::int64 mailbox() const { return opened.load(); }

    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override
    {
        if (message && message->getMessageID() && message->getAttributes() &&
            std::strcmp (message->getMessageID(), "DataExchangeQueueOpened") == 0)
        {
            Steinberg::int64 id = 0;
            if (message->getAttributes()->getInt ("Mailbox", id) == Steinberg::kResultTrue)
                opened.store (id);
        }
        return plug.toController().notify (message);
    }
    Steinberg::tresult PLUGIN_API connect (IConnectionPoint* other) override
    {
        return other ? Steinberg::kResultTrue : Steinberg::kInvalidArgument;
    }
    Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint*) override
    {
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried,
                                                  void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, IConnectionPoint::iid) ||
            Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<IConnectionPoint*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    TestHost::PlugProvider& plug;
    Steinberg::FUnknownPtr<IConnectionPoint> processor;
    std::atomic<Steinberg::int64> opened{0};
};

} // namespace ControllerTests
