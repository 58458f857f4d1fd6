// Stand-in for SDK 3.7.9's dataexchange.h: both handlers; its message fallback is our own.
#pragma once

#include "pluginterfaces/vst/ivstdataexchange.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <functional>
#include <memory>

namespace Steinberg
{
namespace Vst
{

// Sends blocks from the processor's process call to its controller. When the host context
// offers IDataExchangeHandler the blocks travel through the host's queue; otherwise through the
// message fallback: the blocks live in shared memory that the controller's
// DataExchangeReceiverHandler reads on its own thread. Its messages name that memory by a number
// that the receiver looks up among the mailboxes this module has open, never by an address, so
// a forged message finds nothing. The process call never allocates, locks or waits in either
// path.
//
// Call onConnect, onActivate, onDeactivate and onDisconnect from the processor's connect,
// setActive and disconnect; getCurrentOrNewBlock, sendCurrentBlock and discardCurrentBlock only
// from process. The two groups must not overlap: the processor keeps the handler from the
// audio thread while it calls the first.
class DataExchangeHandler
{
public:
    struct Config
    {
        uint32 blockSize;
        uint32 numBlocks;
        uint32 alignment{32};
        DataExchangeUserContextID userContextID{0};
    };
    // Asked in onActivate; answering false leaves the exchange closed.
    using ConfigCallback = std::function<bool (Config& config, const ProcessSetup& setup)>;

    DataExchangeHandler (IAudioProcessor* processor, ConfigCallback&& callback);
    DataExchangeHandler (IAudioProcessor* processor, const ConfigCallback& callback);
    ~DataExchangeHandler() noexcept;

    void onConnect (IConnectionPoint* other, FUnknown* hostContext);
    void onDisconnect (IConnectionPoint* other);
    void onActivate (const ProcessSetup& setup, bool forceUseMessageHandling = false);
    void onDeactivate();

    // The block being filled, or a new one; blockID InvalidDataExchangeBlockID when none is free.
    DataExchangeBlock getCurrentOrNewBlock();
    bool sendCurrentBlock();
    bool discardCurrentBlock();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The controller's side of the message fallback. Offer it every message that reaches the
// controller's notify, from any thread; it answers true for the fallback's own messages. The
// mailbox is adopted, read and closed only on the thread that constructed this handler (the
// host's UI thread), and blocks are handed to the receiver there, as are queueOpened and
// queueClosed. A message arriving on any other thread (a host that forwards the processor's
// messages at once, from its main or audio thread) changes nothing there: blocks wait, and an
// opening or closing is applied on the owner thread before its next delivery. Call
// deliverPendingBlocks from a UI-thread timer to hand them over there.
class DataExchangeReceiverHandler
{
public:
    explicit DataExchangeReceiverHandler (IDataExchangeReceiver* receiver);
    ~DataExchangeReceiverHandler() noexcept;

    bool onMessage (IMessage* msg);

    // Hands every waiting block to the receiver; answers how many. UI thread only.
    uint32 deliverPendingBlocks();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

inline bool operator== (const DataExchangeBlock& lhs, const DataExchangeBlock& rhs)
{
    return lhs.data == rhs.data && lhs.size == rhs.size && lhs.blockID == rhs.blockID;
}

inline bool operator!= (const DataExchangeBlock& lhs, const DataExchangeBlock& rhs)
{
    return !(lhs == rhs);
}

} // namespace Vst
} // namespace Steinberg
