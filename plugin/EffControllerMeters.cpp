// Meter reception and parameter sync, and the controller's UI-thread time: blocks and restarts
// that arrive on other threads wait here until the UI thread takes them.
#include "EffController.h"

#include "MeterBlock.h"
#include "ParamIds.h"
#include "ParamTexts.h"
#include "ProcessorState.h"
#include "SharedValues.h"

#include <cmath>
#include <cstring>

using namespace ParamIds;

namespace MyCompanyName
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr float kLevelFloor = 1e-25f; // added before the logarithm
constexpr float kFallPerSecond = 0.25f;
constexpr float kOneOver287 = 0.0034843206f;
constexpr float kHistoryFloor = 0.001f;

static_assert (sizeof (MeterBlock) == EffController::kMeterBlockSize);

// One unit of the meters' scale is 60 dB; of the gate meters' 120 dB.
float levelMapping (float amplitude)
{
    return std::log10 (amplitude) * 0.33333334f + 1.f;
}

float gateMapping (float gain)
{
    return std::log10 (gain) * 0.16666667f + 1.f;
}

float zeroIfNaN (float value)
{
    return std::isnan (value) ? 0.f : value;
}

float clampHistory (float value)
{
    if (!(value >= kHistoryFloor))
        return kHistoryFloor;
    return value > 1.f ? 1.f : value;
}

// Falls by `fall`, jumps up to a higher mapped value, and stays within 0..1.
void follow (float& level, float mapped, float fall)
{
    level -= fall;
    if (mapped > level)
        level = mapped;
    if (level > 1.f)
        level = 1.f;
    else if (!(level >= 0.f))
        level = 0.f;
}

// Unequal only when both are numbers and differ.
bool differs (float a, float b)
{
    return !std::isnan (a) && !std::isnan (b) && a != b;
}

} // namespace

void PLUGIN_API EffController::queueOpened (DataExchangeUserContextID, uint32, TBool&)
{
    // Background delivery stays off: blocks arrive on the UI thread.
}

void PLUGIN_API EffController::queueClosed (DataExchangeUserContextID)
{
    // Queued blocks carry addresses into the processor, which may be destroyed once its queue
    // has closed.
    if (onUiThread())
        dropQueuedBlocks();
    else
        dropPendingBlocks.store (true, std::memory_order_release);
}

void PLUGIN_API EffController::onDataExchangeBlocksReceived (DataExchangeUserContextID,
                                                             uint32 numBlocks,
                                                             DataExchangeBlock* blocks, TBool)
{
    if (!blocks || numBlocks == 0)
        return;
    if (!onUiThread())
    {
        queueBlocks (numBlocks, blocks);
        return;
    }
    serviceUiThread();
    receiveBlocks (numBlocks, blocks);
    restartIfLatencyChanged();
}

void EffController::receiveBlocks (uint32 numBlocks, const DataExchangeBlock* blocks)
{
    for (uint32 i = 0; i < numBlocks; ++i)
        receiveBlock (blocks[i], i + 1 == numBlocks);
}

void EffController::receiveBlock (const DataExchangeBlock& block, bool last)
{
    if (block.blockID == InvalidDataExchangeBlockID)
        return;
    // Used only whole; a copy, so the record's own alignment does not matter.
    if (!block.data || block.size < sizeof (MeterBlock))
        return;
    MeterBlock meter;
    std::memcpy (&meter, block.data, sizeof (meter));

    // Every block carries the count, so a block the host dropped loses no change.
    if (meter.latencySequence != latencySequence)
    {
        latencySequence = meter.latencySequence;
        pendingLatencyRestart.store (true, std::memory_order_release);
    }

    // The elapsed time is taken with an exchange, so no audio time added meanwhile is lost.
    const float elapsed = meter.elapsedTime ? SharedValues::exchange (meter.elapsedTime, 0.f) : 0.f;
    const float fall = elapsed * kFallPerSecond;

    follow (minInputLevel, levelMapping (meter.inputMin + kLevelFloor), fall);
    follow (maxInputLevel, levelMapping (meter.inputMax + kLevelFloor), fall);
    follow (minOutputLevel, levelMapping (meter.outputMin + kLevelFloor), fall);
    follow (maxOutputLevel, levelMapping (meter.outputMax + kLevelFloor), fall);
    setValue (kTagMinInput, minInputLevel);
    setValue (kTagMaxInput, maxInputLevel);
    setValue (kTagMinOutput, minOutputLevel);
    setValue (kTagMaxOutput, maxOutputLevel);

    setValue (kTagMinGate, zeroIfNaN (gateMapping (meter.gateMin + kLevelFloor)));
    setValue (kTagMaxGate, zeroIfNaN (gateMapping (meter.gateMax + kLevelFloor)));
    setValue (kTagSideChainStatus, zeroIfNaN (meter.sideChainActive));
    setValue (kTagThresholdsLocked, zeroIfNaN (meter.thresholdsLocked));
    hostBlockSeconds =
        std::isfinite (meter.longestBlock) && meter.longestBlock > 0.f ? meter.longestBlock : 0.f;

    if (meter.historyWriteIndex && meter.historyMin && meter.historyMax)
        receiveHistory (meter);

    if (last && meter.lastSeen && meter.paramValues)
        syncParameters (meter);
}

void EffController::receiveHistory (const MeterBlock& meter)
{
    // Read once and checked: a torn or hostile index can neither index outside the rings nor
    // keep the loop going.
    const int32 writeIndex = SharedValues::load (meter.historyWriteIndex);
    if (writeIndex < 0 || writeIndex >= kScopeColumnCount)
        return;
    if (meter.historyRescaled)
        scopeReadPosition = (writeIndex + 1) % kScopeColumnCount;
    for (int32 steps = 0; steps < kScopeColumnCount && scopeReadPosition != writeIndex; ++steps)
    {
        const int32 c = scopeReadPosition;
        setValue (static_cast<ParamID> (kTagHistoryMinFirst + c),
                  levelMapping (clampHistory (SharedValues::load (meter.historyMin + c))));
        setValue (static_cast<ParamID> (kTagHistoryMaxFirst + c),
                  levelMapping (clampHistory (SharedValues::load (meter.historyMax + c))));
        scopeReadPosition = c + 1 == kScopeColumnCount ? 0 : c + 1;
        setValue (kTagTimeBar, static_cast<float> (scopeReadPosition) * kOneOver287);
    }
}

void EffController::syncParameters (const MeterBlock& meter)
{
    // One bracketed edit per change. The host is sent a value within 0..1, while lastSeen
    // keeps the processor's own value, so that the host's echo is recognised as seen.
    auto report = [this, &meter] (int32 tag, float value)
    {
        if (!differs (value, SharedValues::load (meter.lastSeen + tag)))
            return;
        SharedValues::store (meter.lastSeen + tag, value);
        const auto shown = clampNormalized (static_cast<double> (value));
        const auto id = static_cast<ParamID> (tag);
        setValue (id, shown);
        beginEdit (id);
        performEdit (id, shown);
        endEdit (id);
    };

    const float selector = SharedValues::load (meter.paramValues + ProcessorState::kSelector);
    report (kTagAB, selector);
    report (kTagBypass, SharedValues::load (meter.paramValues + ProcessorState::kBypass));
    const int32 setOffset = ProcessorState::selectsSetB (selector) ? ProcessorState::kSetSize : 0;
    for (int32 tag = ProcessorState::kSetA; tag < kStoredParamCount; ++tag)
    {
        if (!hasParameter (tag))
            continue;
        report (tag, SharedValues::load (meter.paramValues + tag + setOffset));
    }
}

//------------------------------------------------------------------------ UI-thread time

void EffController::queueBlocks (uint32 numBlocks, const DataExchangeBlock* blocks)
{
    // Any thread, never blocking: a second producer at the same moment, or a full queue, drops
    // the block; the meters take the next one.
    if (producerBusy.test_and_set (std::memory_order_acquire))
        return;
    for (uint32 i = 0; i < numBlocks; ++i)
    {
        const auto& block = blocks[i];
        if (!block.data || block.size < kMeterBlockSize ||
            block.blockID == InvalidDataExchangeBlockID)
            continue;
        const uint32_t write = pendingWrite.load (std::memory_order_relaxed);
        if (write - pendingRead.load (std::memory_order_acquire) >= kPendingBlockCapacity)
            break;
        auto& slot = pendingBlocks[write % kPendingBlockCapacity];
        std::memcpy (slot.bytes, block.data, kMeterBlockSize);
        slot.blockID = block.blockID;
        pendingWrite.store (write + 1, std::memory_order_release);
    }
    producerBusy.clear (std::memory_order_release);
}

void EffController::dropQueuedBlocks()
{
    pendingRead.store (pendingWrite.load (std::memory_order_acquire), std::memory_order_release);
}

void EffController::serviceUiThread()
{
    // Another thread must not even read the re-entry flag: it belongs to the UI thread.
    if (!onUiThread() || servicing)
        return;
    servicing = true;

    restartIfLatencyChanged();

    if (dropPendingBlocks.exchange (false, std::memory_order_acq_rel))
        dropQueuedBlocks();
    dataExchangeReceiver.deliverPendingBlocks();

    const uint32_t read = pendingRead.load (std::memory_order_relaxed);
    const uint32_t write = pendingWrite.load (std::memory_order_acquire);
    if (read != write)
    {
        DataExchangeBlock blocks[kPendingBlockCapacity];
        uint32 count = 0;
        for (uint32_t at = read; at != write && count < kPendingBlockCapacity; ++at)
        {
            auto& slot = pendingBlocks[at % kPendingBlockCapacity];
            blocks[count++] = {slot.bytes, kMeterBlockSize, slot.blockID};
        }
        receiveBlocks (count, blocks);
        pendingRead.store (read + count, std::memory_order_release);
    }
    restartIfLatencyChanged();

    servicing = false;
}

void EffController::restartIfLatencyChanged()
{
    // UI thread only (its callers check); the host may read the latency before this returns.
    if (pendingLatencyRestart.exchange (false, std::memory_order_acq_rel) && componentHandler)
        componentHandler->restartComponent (kLatencyChanged);
}

void EffController::onUiThreadIdle()
{
    serviceUiThread();
}

uint32 EffController::editHoldMs() const
{
    // Capped, so that no block length makes a button stick.
    const double twoBlocksMs = std::ceil (2000.0 * static_cast<double> (hostBlockSeconds));
    return twoBlocksMs < kMaximumEditHoldMs ? static_cast<uint32> (twoBlocksMs)
                                            : kMaximumEditHoldMs;
}

//------------------------------------------------------------------------ the UI-thread timer

void EffController::onTimerTick (void* controller)
{
    static_cast<EffController*> (controller)->onUiThreadIdle();
}

void EffController::startUiThreadTimer()
{
    stopUiThreadTimer();
    uiThreadTimer = VSTGUI::UIThreadTimer::start (getHostContext(), kUiThreadTimerMs,
                                                  &EffController::onTimerTick, this);
}

void EffController::stopUiThreadTimer()
{
    uiThreadTimer.reset();
}

} // namespace MyCompanyName
