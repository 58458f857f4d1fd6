// The host context: IHostApplication with messages, and the host's data-exchange queue.
#include "TestHost.h"

#include <algorithm>
#include <cstring>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// State of one queue. blocks, states and sentOrder are parallel vectors with numBlocks entries
// each, indexed by block ID. Each is sized once in openQueue and never resized afterwards.
struct HostDataExchange::Queue
{
    // A block's life cycle: lockBlock moves it from kFree to kLocked. freeBlock then makes it
    // kSent or kFree again. dispatchLocked marks kSent blocks kDelivering while the receiver reads
    // them, and kFree afterwards.
    enum State
    {
        kFree,
        kLocked,
        kSent,
        kDelivering
    };

    IAudioProcessor* processor;
    DataExchangeUserContextID userContextID;
    uint32 blockSize;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<State> states;
    // For a sent block, the value sendCount had right after its send. dispatch uses it to deliver
    // in send order, not in index order.
    std::vector<uint64_t> sentOrder;
    uint64_t sendCount{0};
    // Cleared by closeQueue. The Queue stays in the vector, so later IDs keep their positions and
    // calls on a closed ID are refused.
    bool open{true};
};

HostDataExchange::HostDataExchange() = default;
HostDataExchange::~HostDataExchange() = default;

// Registers or replaces the receiver for a processor. openQueue, closeQueue and dispatchLocked
// look it up by processor pointer, so a processor has at most one receiver.
void HostDataExchange::setReceiver (IAudioProcessor* processor, IDataExchangeReceiver* receiver)
{
    std::lock_guard<std::mutex> lock (mutex);
    for (auto& entry : receivers)
        if (entry.first == processor)
        {
            entry.second = receiver;
            return;
        }
    receivers.emplace_back (processor, receiver);
}

tresult PLUGIN_API HostDataExchange::openQueue (IAudioProcessor* processor, uint32 blockSize,
                                                uint32 numBlocks, uint32 /*alignment*/,
                                                DataExchangeUserContextID userContextID,
                                                DataExchangeQueueID* outID)
{
    // A missing out pointer or a zero size is refused before anything is allocated.
    if (!outID || blockSize == 0 || numBlocks == 0)
        return kInvalidArgument;
    IDataExchangeReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock (mutex);
        auto queue = std::make_unique<Queue>();
        queue->processor = processor;
        queue->userContextID = userContextID;
        // A nonzero forcedBlockSize replaces the size the processor asked for, on every block.
        // Example: asked for 64 with 16 forced, each block gets 16 bytes.
        queue->blockSize = forcedBlockSize ? forcedBlockSize : blockSize;
        queue->blocks.assign (numBlocks, std::vector<uint8_t> (queue->blockSize, 0));
        queue->states.assign (numBlocks, Queue::kFree);
        queue->sentOrder.assign (numBlocks, 0);
        *outID = static_cast<DataExchangeQueueID> (queues.size());
        // The ID written just above is this queue's index in queues. IDs count up from 0 and are
        // never reused, since closed queues stay in the vector.
        queues.push_back (std::move (queue));
        for (auto& entry : receivers)
            if (entry.first == processor)
                receiver = entry.second;
    }
    // The receiver is told after the mutex is released, so it can call back into this handler
    // without deadlocking.
    if (receiver)
    {
        TBool background = false;
        receiver->queueOpened (userContextID, blockSize, background);
    }
    return kResultTrue;
}

tresult PLUGIN_API HostDataExchange::closeQueue (DataExchangeQueueID queueID)
{
    std::unique_lock<std::mutex> lock (mutex);
    // Closing an ID a second time fails with kInvalidArgument, because open is already false.
    if (queueID >= queues.size() || !queues[queueID] || !queues[queueID]->open)
        return kInvalidArgument;
    Queue& queue = *queues[queueID];
    // Everything sent is delivered before the queue goes.
    dispatchLocked (queue, lock);
    // Marked closed only after the final dispatch. dispatchLocked drops and retakes the lock while
    // the receiver runs, so blocks sent until then are still delivered.
    queue.open = false;
    IDataExchangeReceiver* receiver = nullptr;
    for (auto& entry : receivers)
        if (entry.first == queue.processor)
            receiver = entry.second;
    DataExchangeUserContextID userContextID = queue.userContextID;
    // queueClosed runs unlocked, like queueOpened in openQueue.
    lock.unlock();
    if (receiver)
        receiver->queueClosed (userContextID);
    return kResultTrue;
}

tresult PLUGIN_API HostDataExchange::lockBlock (DataExchangeQueueID queueId,
                                                DataExchangeBlock* block)
{
    if (!block)
        return kInvalidArgument;
    std::lock_guard<std::mutex> lock (mutex);
    if (queueId >= queues.size() || !queues[queueId]->open)
        return kInvalidArgument;
    Queue& queue = *queues[queueId];
    // The first free block wins. If every block is locked, sent or delivering, the processor gets
    // kOutOfMemory and has nowhere to write.
    for (uint32 i = 0; i < queue.states.size(); ++i)
        if (queue.states[i] == Queue::kFree)
        {
            queue.states[i] = Queue::kLocked;
            *block = {queue.blocks[i].data(), queue.blockSize, i};
            return kResultTrue;
        }
    return kOutOfMemory;
}

tresult PLUGIN_API HostDataExchange::freeBlock (DataExchangeQueueID queueId,
                                                DataExchangeBlockID blockID, TBool sendToController)
{
    std::lock_guard<std::mutex> lock (mutex);
    if (queueId >= queues.size() || !queues[queueId]->open)
        return kInvalidArgument;
    Queue& queue = *queues[queueId];
    // Only a currently locked block can be freed. Freeing it twice, or freeing one never locked,
    // returns kInvalidArgument.
    if (blockID >= queue.states.size() || queue.states[blockID] != Queue::kLocked)
        return kInvalidArgument;
    if (sendToController)
    {
        queue.states[blockID] = Queue::kSent;
        // Example: blocks 2 then 0 sent on a new queue get sentOrder 1 and 2, so dispatch hands
        // over block 2 before block 0.
        queue.sentOrder[blockID] = ++queue.sendCount;
    }
    else
        queue.states[blockID] = Queue::kFree;
    return kResultTrue;
}

// Entered with the lock held and returns with it held, but drops it around the receiver call. It
// gathers the kSent blocks, sorts them by sentOrder, records them in deliveredBlocks, delivers
// them as one batch, frees them, and returns how many there were.
uint32 HostDataExchange::dispatchLocked (Queue& queue, std::unique_lock<std::mutex>& lock)
{
    std::vector<uint32> order;
    for (uint32 i = 0; i < queue.states.size(); ++i)
        if (queue.states[i] == Queue::kSent)
            order.push_back (i);
    if (order.empty())
        return 0;
    std::sort (order.begin(), order.end(),
               [&] (uint32 a, uint32 b) { return queue.sentOrder[a] < queue.sentOrder[b]; });
    std::vector<DataExchangeBlock> blocks;
    for (uint32 i : order)
    {
        // kDelivering keeps lockBlock from handing these blocks out again while the lock is down.
        queue.states[i] = Queue::kDelivering;
        blocks.push_back ({queue.blocks[i].data(), queue.blockSize, i});
        // Recorded for delivered() even when no receiver is registered for the processor.
        deliveredBlocks.push_back ({queue.userContextID, queue.blocks[i]});
    }
    IDataExchangeReceiver* receiver = nullptr;
    for (auto& entry : receivers)
        if (entry.first == queue.processor)
            receiver = entry.second;

    // The receiver runs unlocked, so it may call lockBlock or freeBlock on this handler while it
    // reads.
    lock.unlock();
    if (receiver)
        receiver->onDataExchangeBlocksReceived (
            queue.userContextID, static_cast<uint32> (blocks.size()), blocks.data(), false);
    lock.lock();
    for (uint32 i : order)
        queue.states[i] = Queue::kFree;
    return static_cast<uint32> (order.size());
}

uint32 HostDataExchange::dispatch()
{
    std::unique_lock<std::mutex> lock (mutex);
    uint32 count = 0;
    // queues.size() is read again on each round, so a queue opened while a receiver ran is
    // dispatched too.
    for (size_t q = 0; q < queues.size(); ++q)
        if (queues[q]->open)
            count += dispatchLocked (*queues[q], lock);
    return count;
}

std::vector<DeliveredBlock> HostDataExchange::delivered() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return deliveredBlocks;
}

// Closed queues stay in queues, so only those with open set are counted.
uint32 HostDataExchange::openQueueCount() const
{
    std::lock_guard<std::mutex> lock (mutex);
    uint32 count = 0;
    for (const auto& queue : queues)
        count += queue->open ? 1 : 0;
    return count;
}

tresult PLUGIN_API HostDataExchange::queryInterface (const TUID queried, void** obj)
{
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IDataExchangeHandler)
    QUERY_INTERFACE (queried, obj, IDataExchangeHandler::iid, IDataExchangeHandler)
    *obj = nullptr;
    return kNoInterface;
}

// Fixed at construction: it decides whether queryInterface offers the exchange handler at all.
HostContext::HostContext (bool offerDataExchange) : withDataExchange (offerDataExchange) {}

tresult PLUGIN_API HostContext::queryInterface (const TUID queried, void** obj)
{
    // Only with data exchange offered does this host answer IDataExchangeHandler. Any other query,
    // or this one without the offer, goes to HostApplication.
    if (withDataExchange && FUnknownPrivate::iidEqual (queried, IDataExchangeHandler::iid))
    {
        *obj = static_cast<IDataExchangeHandler*> (&exchange);
        return kResultOk;
    }
    return HostApplication::queryInterface (queried, obj);
}

} // namespace TestHost
