// Stand-in for SDK 3.7.9's dataexchange.cpp: the host queue path; our own message fallback.
#include "public.sdk/source/vst/utility/dataexchange.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

namespace Steinberg
{
namespace Vst
{

DEF_CLASS_IID (IDataExchangeHandler)
DEF_CLASS_IID (IDataExchangeReceiver)

namespace
{

constexpr const char* kQueueOpenedMessage = "DataExchangeQueueOpened";
constexpr const char* kBlockMessage = "DataExchange";
constexpr const char* kQueueClosedMessage = "DataExchangeQueueClosed";
constexpr const char* kMailboxAttr = "Mailbox";
constexpr const char* kUserContextAttr = "UserContextID";
constexpr const char* kBlockSizeAttr = "BlockSize";

constexpr DataExchangeBlock kInvalidBlock{nullptr, 0, InvalidDataExchangeBlockID};

// A block's life in the fallback: the audio thread takes a free block, fills it and marks it
// ready; the receiver's thread delivers it and frees it again.
enum BlockState : uint32
{
    kFree,
    kFilling,
    kReady,
    kDelivering,
};

// The fallback's shared memory. Processor handler and receiver each hold a reference. Messages
// name a mailbox by its number in the module's registry, never by its address.
struct Mailbox
{
    std::atomic<int32> refs{1};
    int64 id{0}; // its number in the registry; 0 while not registered
    DataExchangeUserContextID userContextID{0};
    uint32 blockSize{0};
    uint32 numBlocks{0};
    size_t stride{0};
    size_t alignment{0};
    std::unique_ptr<std::atomic<uint32>[]> states;
    std::unique_ptr<uint64[]> order;
    uint64 sendCount{0}; // audio thread only
    std::byte* data{nullptr};

    static Mailbox* create (const DataExchangeHandler::Config& config)
    {
        size_t align = config.alignment;
        if (align < alignof (std::max_align_t) || (align & (align - 1)) != 0)
            align = alignof (std::max_align_t);
        auto* box = new (std::nothrow) Mailbox;
        if (!box)
            return nullptr;
        box->userContextID = config.userContextID;
        box->blockSize = config.blockSize;
        box->numBlocks = config.numBlocks;
        box->alignment = align;
        box->stride = (config.blockSize + align - 1) / align * align;
        box->states.reset (new (std::nothrow) std::atomic<uint32>[config.numBlocks]);
        box->order.reset (new (std::nothrow) uint64[config.numBlocks]);
        box->data = static_cast<std::byte*> (
            ::operator new (box->stride* config.numBlocks, std::align_val_t (align), std::nothrow));
        if (!box->states || !box->order || !box->data)
        {
            box->release();
            return nullptr;
        }
        std::memset (box->data, 0, box->stride * config.numBlocks);
        for (uint32 i = 0; i < config.numBlocks; ++i)
        {
            box->states[i].store (kFree, std::memory_order_relaxed);
            box->order[i] = 0;
        }
        return box;
    }

    void addRef() { refs.fetch_add (1, std::memory_order_relaxed); }

    void release()
    {
        if (refs.fetch_sub (1, std::memory_order_acq_rel) == 1)
        {
            if (data)
                ::operator delete (data, std::align_val_t (alignment));
            delete this;
        }
    }

    DataExchangeBlock block (uint32 index) const
    {
        return {data + stride * index, blockSize, index};
    }
};

// The mailboxes that this module's processors have open, by number. A receiver in the same
// module finds a mailbox only here, so a message can name one but never point anywhere; a number
// that is not listed names nothing. Numbers are drawn at random, so that one cannot be guessed
// from another. Main-thread calls only: the audio thread never looks a mailbox up.
class MailboxRegistry
{
public:
    static MailboxRegistry& instance()
    {
        static MailboxRegistry registry;
        return registry;
    }

    // The mailbox's new number, or 0 when it cannot be listed.
    int64 add (Mailbox* box)
    {
        std::lock_guard<std::mutex> lock (mutex);
        try
        {
            int64 id = 0;
            while (id == 0 || find (id) != entries.end())
                id = static_cast<int64> (numbers() >> 1); // positive, never 0 once drawn
            entries.push_back ({id, box});
            return id;
        }
        catch (...)
        {
            return 0;
        }
    }

    void remove (int64 id)
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto it = find (id);
        if (it != entries.end())
            entries.erase (it);
    }

    // The listed mailbox of that number with a reference for the caller, or null.
    Mailbox* adopt (int64 id)
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto it = find (id);
        if (it == entries.end())
            return nullptr;
        it->second->addRef();
        return it->second;
    }

private:
    MailboxRegistry() : numbers (seed()) {}

    static uint64 seed()
    {
        try
        {
            std::random_device device;
            return (static_cast<uint64> (device()) << 32) ^ device();
        }
        catch (...)
        {
            return static_cast<uint64> (std::hash<std::thread::id>{}(std::this_thread::get_id()));
        }
    }

    std::vector<std::pair<int64, Mailbox*>>::iterator find (int64 id)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->first == id)
                return it;
        return entries.end();
    }

    std::mutex mutex;
    std::mt19937_64 numbers;
    std::vector<std::pair<int64, Mailbox*>> entries;
};

// The mailbox number a message carries; 0 when it has none.
int64 mailboxIdOf (IAttributeList* attributes)
{
    int64 id = 0;
    if (!attributes || attributes->getInt (kMailboxAttr, id) != kResultTrue)
        return 0;
    return id;
}

void setMailbox (IAttributeList* attributes, const Mailbox* box)
{
    attributes->setInt (kMailboxAttr, box->id);
    attributes->setInt (kUserContextAttr, box->userContextID);
    attributes->setInt (kBlockSizeAttr, box->blockSize);
}

} // namespace

//------------------------------------------------------------------------ processor side

struct DataExchangeHandler::Impl
{
    IAudioProcessor* processor{nullptr};
    ConfigCallback callback;
    IPtr<IConnectionPoint> peer;
    IPtr<FUnknown> hostContext;
    IPtr<IDataExchangeHandler> hostHandler;

    DataExchangeQueueID queueID{InvalidDataExchangeQueueID};

    Mailbox* mailbox{nullptr};
    IMessage* doorbell{nullptr};

    DataExchangeBlock current{kInvalidBlock};

    IMessage* newMessage (const char* id) const
    {
        FUnknownPtr<IHostApplication> hostApp (hostContext);
        if (!hostApp)
            return nullptr;
        IMessage* message = allocateMessage (hostApp);
        if (!message)
            return nullptr;
        message->setMessageID (id);
        if (!message->getAttributes())
        {
            message->release();
            return nullptr;
        }
        return message;
    }

    void openFallback (const Config& config)
    {
        if (!peer)
            return;
        mailbox = Mailbox::create (config);
        if (!mailbox)
            return;
        mailbox->id = MailboxRegistry::instance().add (mailbox);
        if (mailbox->id == 0)
        {
            closeFallback();
            return;
        }
        doorbell = newMessage (kBlockMessage);
        IMessage* opened = newMessage (kQueueOpenedMessage);
        if (!doorbell || !opened)
        {
            if (opened)
                opened->release();
            closeFallback();
            return;
        }
        setMailbox (doorbell->getAttributes(), mailbox);
        setMailbox (opened->getAttributes(), mailbox);
        // The receiver takes its own reference through the registry.
        peer->notify (opened);
        opened->release();
    }

    void closeFallback()
    {
        if (!mailbox)
            return;
        // From here no receiver can find it; one that has it keeps its reference.
        MailboxRegistry::instance().remove (mailbox->id);
        if (peer && mailbox->id != 0)
        {
            if (IMessage* closed = newMessage (kQueueClosedMessage))
            {
                setMailbox (closed->getAttributes(), mailbox);
                peer->notify (closed);
                closed->release();
            }
        }
        // Blocks still waiting carry addresses into a processor that may go away next: they
        // are withdrawn. A delivery running on another thread is waited for.
        for (uint32 i = 0; i < mailbox->numBlocks; ++i)
        {
            for (;;)
            {
                uint32 state = mailbox->states[i].load (std::memory_order_acquire);
                if (state == kDelivering)
                {
                    std::this_thread::yield();
                    continue;
                }
                if (state == kFree || mailbox->states[i].compare_exchange_weak (
                                          state, kFree, std::memory_order_acq_rel))
                    break;
            }
        }
        if (doorbell)
        {
            doorbell->release();
            doorbell = nullptr;
        }
        mailbox->release();
        mailbox = nullptr;
    }

    void deactivate()
    {
        current = kInvalidBlock;
        if (queueID != InvalidDataExchangeQueueID)
        {
            if (hostHandler)
                hostHandler->closeQueue (queueID);
            queueID = InvalidDataExchangeQueueID;
        }
        closeFallback();
    }
};

DataExchangeHandler::DataExchangeHandler (IAudioProcessor* processor, ConfigCallback&& callback)
    : impl (new Impl)
{
    impl->processor = processor;
    impl->callback = std::move (callback);
}

DataExchangeHandler::DataExchangeHandler (IAudioProcessor* processor,
                                          const ConfigCallback& callback)
    : impl (new Impl)
{
    impl->processor = processor;
    impl->callback = callback;
}

DataExchangeHandler::~DataExchangeHandler() noexcept
{
    impl->deactivate();
}

void DataExchangeHandler::onConnect (IConnectionPoint* other, FUnknown* hostContext)
{
    impl->peer = other;
    impl->hostContext = hostContext;
    impl->hostHandler = FUnknownPtr<IDataExchangeHandler> (hostContext);
}

void DataExchangeHandler::onDisconnect (IConnectionPoint* /*other*/)
{
    impl->deactivate();
    impl->peer = nullptr;
    impl->hostHandler = nullptr;
    impl->hostContext = nullptr;
}

void DataExchangeHandler::onActivate (const ProcessSetup& setup, bool forceUseMessageHandling)
{
    impl->deactivate();
    if (!impl->callback)
        return;
    Config config{};
    config.blockSize = 0;
    config.numBlocks = 0;
    bool use = false;
    try
    {
        use = impl->callback (config, setup);
    }
    catch (...)
    {
        use = false;
    }
    if (!use || config.blockSize == 0 || config.numBlocks == 0)
        return;

    if (impl->hostHandler && !forceUseMessageHandling)
    {
        DataExchangeQueueID id = InvalidDataExchangeQueueID;
        if (impl->hostHandler->openQueue (impl->processor, config.blockSize, config.numBlocks,
                                          config.alignment, config.userContextID,
                                          &id) == kResultTrue)
        {
            impl->queueID = id;
            return;
        }
    }
    impl->openFallback (config);
}

void DataExchangeHandler::onDeactivate()
{
    impl->deactivate();
}

DataExchangeBlock DataExchangeHandler::getCurrentOrNewBlock()
{
    if (impl->current.blockID != InvalidDataExchangeBlockID)
        return impl->current;

    if (impl->queueID != InvalidDataExchangeQueueID)
    {
        DataExchangeBlock block{kInvalidBlock};
        if (impl->hostHandler->lockBlock (impl->queueID, &block) == kResultTrue)
            impl->current = block;
        else
            impl->current = kInvalidBlock;
    }
    else if (Mailbox* box = impl->mailbox)
    {
        for (uint32 i = 0; i < box->numBlocks; ++i)
        {
            uint32 expected = kFree;
            if (box->states[i].compare_exchange_strong (expected, kFilling,
                                                        std::memory_order_acquire))
            {
                impl->current = box->block (i);
                break;
            }
        }
    }
    return impl->current;
}

bool DataExchangeHandler::sendCurrentBlock()
{
    DataExchangeBlock block = impl->current;
    if (block.blockID == InvalidDataExchangeBlockID)
        return false;
    impl->current = kInvalidBlock;

    if (impl->queueID != InvalidDataExchangeQueueID)
        return impl->hostHandler->freeBlock (impl->queueID, block.blockID, true) == kResultTrue;

    Mailbox* box = impl->mailbox;
    if (!box)
        return false;
    box->order[block.blockID] = ++box->sendCount;
    box->states[block.blockID].store (kReady, std::memory_order_release);
    // The doorbell was made on the main thread; ringing it allocates nothing. A host that
    // drops it loses nothing: the receiver finds the block at its next delivery.
    if (impl->doorbell && impl->peer)
        impl->peer->notify (impl->doorbell);
    return true;
}

bool DataExchangeHandler::discardCurrentBlock()
{
    DataExchangeBlock block = impl->current;
    if (block.blockID == InvalidDataExchangeBlockID)
        return false;
    impl->current = kInvalidBlock;

    if (impl->queueID != InvalidDataExchangeQueueID)
        return impl->hostHandler->freeBlock (impl->queueID, block.blockID, false) == kResultTrue;
    if (impl->mailbox)
        impl->mailbox->states[block.blockID].store (kFree, std::memory_order_release);
    return true;
}

//------------------------------------------------------------------------ controller side

struct DataExchangeReceiverHandler::Impl
{
    // An opening or closing that arrived on another thread, for the owner thread to apply.
    struct Change
    {
        bool open;
        int64 mailboxId;
        DataExchangeUserContextID userContextID;
        uint32 blockSize;
    };

    IDataExchangeReceiver* receiver{nullptr};
    std::thread::id ownerThread;
    // The owner thread's alone: only it adopts, delivers from and closes a mailbox.
    Mailbox* mailbox{nullptr};
    std::vector<DataExchangeBlock> blocks;
    std::vector<uint64> order;
    bool delivering{false};
    bool applying{false};
    // Changes from other threads, in the order they came. The audio thread never takes the
    // lock: the one message it sends, the doorbell, touches nothing off the owner thread.
    std::mutex changesLock;
    std::vector<Change> changes;
    std::atomic<bool> changesWaiting{false};

    bool onOwnerThread() const { return std::this_thread::get_id() == ownerThread; }

    void post (const Change& change)
    {
        std::lock_guard<std::mutex> lock (changesLock);
        try
        {
            changes.push_back (change);
        }
        catch (...)
        {
            return; // short of memory: this change is lost, as an undelivered message would be
        }
        changesWaiting.store (true, std::memory_order_release);
    }

    // Owner thread: the changes other threads posted, in order. A receiver that comes back in
    // from a change's callback leaves the later changes for the outer call.
    void applyPosted()
    {
        if (applying || !changesWaiting.load (std::memory_order_acquire))
            return;
        applying = true;
        std::vector<Change> taken;
        {
            std::lock_guard<std::mutex> lock (changesLock);
            taken.swap (changes);
            changesWaiting.store (false, std::memory_order_relaxed);
        }
        for (const Change& change : taken)
            apply (change);
        applying = false;
        // Keep the capacity for the next ones, unless a change was posted meanwhile.
        taken.clear();
        std::lock_guard<std::mutex> lock (changesLock);
        if (changes.empty())
            changes.swap (taken);
    }

    void apply (const Change& change)
    {
        if (change.open)
        {
            // A number that names no open mailbox of this module is ignored, and so is an
            // opening of the mailbox already in use.
            if (mailbox && mailbox->id == change.mailboxId)
                return;
            if (Mailbox* box = MailboxRegistry::instance().adopt (change.mailboxId))
                adopt (box, change.userContextID, change.blockSize);
            return;
        }
        // Only the mailbox in use closes; a closing of one already gone changes nothing.
        if (mailbox && mailbox->id == change.mailboxId)
        {
            deliver();
            close();
        }
    }

    void adopt (Mailbox* box, DataExchangeUserContextID userContextID, uint32 blockSize)
    {
        close();
        try
        {
            blocks.reserve (box->numBlocks);
            order.reserve (box->numBlocks);
        }
        catch (...)
        {
            box->release();
            return;
        }
        mailbox = box;
        TBool background = false;
        if (receiver)
            receiver->queueOpened (userContextID, blockSize, background);
    }

    void close()
    {
        if (!mailbox)
            return;
        if (receiver)
            receiver->queueClosed (mailbox->userContextID);
        mailbox->release();
        mailbox = nullptr;
    }

    uint32 deliver()
    {
        // The receiver may come back in while it reads the blocks (a controller that services
        // its UI-thread work there): the inner call delivers nothing and leaves the outer one's
        // list alone, or the blocks in it would never be freed and a closing would wait for
        // them for ever.
        if (delivering)
            return 0;
        Mailbox* box = mailbox;
        if (!box || !receiver)
            return 0;
        blocks.clear();
        order.clear();
        for (uint32 i = 0; i < box->numBlocks; ++i)
        {
            uint32 expected = kReady;
            if (!box->states[i].compare_exchange_strong (expected, kDelivering,
                                                         std::memory_order_acquire))
                continue;
            // In the order the audio thread sent them.
            size_t at = order.size();
            while (at > 0 && order[at - 1] > box->order[i])
                --at;
            order.insert (order.begin() + static_cast<std::ptrdiff_t> (at), box->order[i]);
            blocks.insert (blocks.begin() + static_cast<std::ptrdiff_t> (at), box->block (i));
        }
        auto count = static_cast<uint32> (blocks.size());
        if (count == 0)
            return 0;
        // Held while the blocks are out: a closing applied meanwhile must not free them.
        box->addRef();
        delivering = true;
        receiver->onDataExchangeBlocksReceived (box->userContextID, count, blocks.data(), false);
        delivering = false;
        for (const auto& block : blocks)
            box->states[block.blockID].store (kFree, std::memory_order_release);
        box->release();
        return count;
    }
};

DataExchangeReceiverHandler::DataExchangeReceiverHandler (IDataExchangeReceiver* receiver)
    : impl (new Impl)
{
    impl->receiver = receiver;
    impl->ownerThread = std::this_thread::get_id();
    // Room for a few changes, so that posting one seldom allocates.
    try
    {
        impl->changes.reserve (8);
    }
    catch (...)
    {
    }
}

DataExchangeReceiverHandler::~DataExchangeReceiverHandler() noexcept
{
    if (impl->mailbox)
    {
        impl->mailbox->release();
        impl->mailbox = nullptr;
    }
}

bool DataExchangeReceiverHandler::onMessage (IMessage* msg)
{
    if (!msg || !msg->getMessageID())
        return false;
    const char* id = msg->getMessageID();

    if (std::strcmp (id, kBlockMessage) == 0)
    {
        // Off the owner thread the blocks wait for the next delivery there.
        if (impl->onOwnerThread())
        {
            impl->applyPosted();
            impl->deliver();
        }
        return true;
    }
    bool opened = std::strcmp (id, kQueueOpenedMessage) == 0;
    if (!opened && std::strcmp (id, kQueueClosedMessage) != 0)
        return false;

    IAttributeList* attributes = msg->getAttributes();
    Impl::Change change{opened, mailboxIdOf (attributes), 0, 0};
    if (change.mailboxId == 0)
        return true;
    if (opened)
    {
        int64 userContextID = 0;
        int64 blockSize = 0;
        attributes->getInt (kUserContextAttr, userContextID);
        attributes->getInt (kBlockSizeAttr, blockSize);
        change.userContextID = static_cast<DataExchangeUserContextID> (userContextID);
        change.blockSize = static_cast<uint32> (blockSize);
    }
    // A host may pass the processor's messages on on its main thread while the owner thread
    // delivers: the change waits for the owner thread, which applies it before it delivers
    // again.
    if (impl->onOwnerThread())
    {
        impl->applyPosted();
        impl->apply (change);
    }
    else
        impl->post (change);
    return true;
}

uint32 DataExchangeReceiverHandler::deliverPendingBlocks()
{
    impl->applyPosted();
    return impl->deliver();
}

} // namespace Vst
} // namespace Steinberg
