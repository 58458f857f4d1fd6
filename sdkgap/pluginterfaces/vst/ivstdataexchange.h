// Stand-in for SDK 3.7.9's ivstdataexchange.h: the types and both interfaces; no documentation.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include "pluginterfaces/base/falignpush.h"

namespace Steinberg
{
namespace Vst
{

class IAudioProcessor;

using DataExchangeQueueID = uint32;
using DataExchangeBlockID = uint32;
using DataExchangeUserContextID = uint32;

// kMaxInt32 marks "no queue" and "no block". The handler code keeps this value while nothing is
// open or held, and tests for it before each host call.
constexpr DataExchangeQueueID InvalidDataExchangeQueueID = kMaxInt32;
constexpr DataExchangeBlockID InvalidDataExchangeBlockID = kMaxInt32;

struct DataExchangeBlock
{
    // Start of the block's memory. In the message fallback it lies inside one shared buffer, at
    // blockID times the aligned block size.
    void* data;
    uint32 size;
    // In the fallback, this is the block's index in its mailbox.
    DataExchangeBlockID blockID;
};

// Host side: a queue of blocks from the processor's process call to the controller.
class IDataExchangeHandler : public FUnknown
{
public:
    // On kResultTrue, writes the new queue's id to outID. The handler code calls it only with a
    // non-zero block size and block count.
    virtual tresult PLUGIN_API openQueue (IAudioProcessor* processor, uint32 blockSize,
                                          uint32 numBlocks, uint32 alignment,
                                          DataExchangeUserContextID userContextID,
                                          DataExchangeQueueID* outID) = 0;
    virtual tresult PLUGIN_API closeQueue (DataExchangeQueueID queueID) = 0;
    virtual tresult PLUGIN_API lockBlock (DataExchangeQueueID queueId,
                                          DataExchangeBlock* block) = 0;
    // With sendToController true the block is passed on; with false it is handed back unsent.
    virtual tresult PLUGIN_API freeBlock (DataExchangeQueueID queueId, DataExchangeBlockID blockID,
                                          TBool sendToController) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID (IDataExchangeHandler, 0x36D551BD, 0x6FF54F08, 0xB48E830D, 0x8BD5A03B)

// Controller side: told when a queue opens or closes and handed the blocks that arrive.
class IDataExchangeReceiver : public FUnknown
{
public:
    virtual void PLUGIN_API queueOpened (DataExchangeUserContextID userContextID, uint32 blockSize,
                                         TBool& dispatchOnBackgroundThread) = 0;
    virtual void PLUGIN_API queueClosed (DataExchangeUserContextID userContextID) = 0;
    // blocks points to numBlocks blocks. The receiver handler frees them as soon as this call
    // returns, so their memory must be read or copied during the call.
    virtual void PLUGIN_API onDataExchangeBlocksReceived (DataExchangeUserContextID userContextID,
                                                          uint32 numBlocks,
                                                          DataExchangeBlock* blocks,
                                                          TBool onBackgroundThread) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID (IDataExchangeReceiver, 0x45A759DC, 0x84FA4907, 0xABCB6175, 0x2FC786B6)

} // namespace Vst
} // namespace Steinberg

#include "pluginterfaces/base/falignpop.h"
