// The audio processor component: construction, the host's lifecycle calls, buses, component
// state, latency and the "Look Ahead" message.
#include "EffProcessor.h"

#include "BufferRoutines.h"
#include "ClassIds.h"
#include "LookAheadMessage.h"
#include "MeterBlock.h"
#include "SharedValues.h"
#include "TextMessage.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cmath>
#include <new>
#include <thread>

using namespace ParamIds;

namespace Steinberg
{
namespace Vst
{

namespace
{
constexpr int32 kSnapshotCount = 64;
// The sample rates setupProcessing takes.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;
} // namespace

EffProcessor::EffProcessor()
    : historyA (kSnapshotCount, ProcessorState::kSetSize),
      historyB (kSnapshotCount, ProcessorState::kSetSize)
{
    setControllerClass (MyCompanyName::kEffControllerUID);
    processContextRequirements.needProjectTimeMusic().needTempo().needTimeSignature();
    createDataExchange();
    offerExchange();

    lastSeen = Dsp::BufferRoutines::allocZeroed<float> (kStoredParamCount);
    paramValues = Dsp::BufferRoutines::allocZeroed<float> (ProcessorState::kValueCount);
    if (!lastSeen || !paramValues)
        return; // isUsable () is false: the factory reports a failed creation
    setA = paramValues + ProcessorState::kSetA;
    setB = paramValues + ProcessorState::kSetB;

    // Both sets start equal, at the table defaults.
    for (int32 i = 0; i < kStoredParamCount; ++i)
    {
        float value = paramTable.toNormalizedAt (i, paramTable.getDefaults());
        paramValues[i] = value;
        if (i >= ProcessorState::kSetA)
            paramValues[i + ProcessorState::kSetSize] = value;
        lastSeen[i] = value;
    }
    historyA.setTarget (setA);
    historyB.setTarget (setB);
    selectSet();
}

EffProcessor::~EffProcessor()
{
    // The handler first: a block still on its way holds addresses of the arrays below.
    dataExchange.reset();
    Dsp::BufferRoutines::freeAndClear (lastSeen);
    Dsp::BufferRoutines::freeAndClear (paramValues);
}

bool EffProcessor::isUsable() const
{
    return lastSeen && paramValues;
}

void EffProcessor::selectSet()
{
    // Decided once, from the stored float32 selector.
    bool setBSelected = ProcessorState::selectsSetB (SharedValues::load (paramValues));
    currentSet = setBSelected ? paramValues + ProcessorState::kSetSize : paramValues;
    currentHistory = setBSelected ? &historyB : &historyA;
}

tresult PLUGIN_API EffProcessor::initialize (FUnknown* context)
{
    tresult result = AudioEffect::initialize (context);
    if (result != kResultOk)
        return result;
    try
    {
        addAudioInput (STR16 ("Stereo In"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        addAudioInput (STR16 ("Stereo Aux In"), SpeakerArr::kStereo, kAux, 0);
        // Hosts route MIDI only to a plug-in with an event input, and turn the controllers
        // into parameter changes through the controller's mapping; process reads no events.
        addEventInput (STR16 ("MIDI In"), 16);
    }
    catch (...)
    {
        removeAudioBusses();
        removeEventBusses();
        AudioEffect::terminate();
        return kOutOfMemory;
    }
    selectSet();
    auto sampleRate = static_cast<float> (processSetup.sampleRate);
    engine.setTempo (static_cast<float> (hostTempo));
    engine.setSampleRate (sampleRate);
    applyAllParameters();
    historyA.setInterval (sampleRate);
    historyB.setInterval (sampleRate);
    engine.updateAll();
    publishLatency();
    sendLookAheadIfChanged();
    return kResultOk;
}

void EffProcessor::waitForProcessCall() const
{
    // A process call takes at most about one block's time.
    uint32 calls = processCalls.load (std::memory_order_seq_cst);
    if ((calls & 1u) == 0)
        return;
    while (processCalls.load (std::memory_order_seq_cst) == calls)
        std::this_thread::yield();
}

void EffProcessor::withdrawExchange()
{
    meterExchange.store (nullptr, std::memory_order_seq_cst);
    waitForProcessCall();
}

void EffProcessor::offerExchange()
{
    meterExchange.store (dataExchange.get(), std::memory_order_seq_cst);
}

tresult PLUGIN_API EffProcessor::terminate()
{
    // The buses go with the base: a host still calling process finds the processor inactive.
    active.store (false, std::memory_order_seq_cst);
    withdrawExchange();
    // A host that terminates without disconnecting still gets the handler released.
    if (dataExchange)
    {
        dataExchange->onDisconnect (getPeer());
        dataExchange.reset();
    }
    currentBlock = {nullptr, 0, InvalidDataExchangeBlockID};
    return AudioEffect::terminate();
}

void EffProcessor::createDataExchange()
{
    currentBlock = {nullptr, 0, InvalidDataExchangeBlockID};
    dataExchange.reset();
    try
    {
        dataExchange = std::make_unique<DataExchangeHandler> (
            this,
            [] (DataExchangeHandler::Config& config, const ProcessSetup&)
            {
                config.blockSize = sizeof (MeterBlock);
                config.numBlocks = 1;
                config.alignment = 0;
                config.userContextID = 0;
                return true;
            });
    }
    catch (...)
    {
        dataExchange.reset();
    }
}

tresult PLUGIN_API EffProcessor::connect (IConnectionPoint* other)
{
    tresult result = AudioEffect::connect (other);
    if (result != kResultOk)
        return result;
    withdrawExchange();
    createDataExchange();
    if (dataExchange)
        dataExchange->onConnect (other, getHostContext());
    offerExchange();
    return kResultOk;
}

tresult PLUGIN_API EffProcessor::disconnect (IConnectionPoint* other)
{
    // A host may disconnect while it processes: the audio thread lets go of the handler
    // before it goes.
    withdrawExchange();
    if (dataExchange)
    {
        dataExchange->onDisconnect (other);
        dataExchange.reset();
    }
    currentBlock = {nullptr, 0, InvalidDataExchangeBlockID};
    return AudioEffect::disconnect (other);
}

tresult PLUGIN_API EffProcessor::notify (IMessage* message)
{
    // "TextMessage" read as the controller reads it; the base would take the attribute list
    // unchecked and the text unterminated. Nothing else is for the processor.
    if (!message)
        return kInvalidArgument;
    if (!MyCompanyName::isTextMessage (message))
        return kResultFalse;
    char text[MyCompanyName::kTextMessageUnits * 3 + 1];
    if (!MyCompanyName::readTextMessage (message, text, static_cast<int32> (sizeof (text))))
        return kResultFalse;
    return receiveText (text);
}

tresult PLUGIN_API EffProcessor::setActive (TBool state)
{
    if (state)
    {
        // Active already, process may be running: it does without the handler meanwhile.
        bool wasActive = active.load (std::memory_order_acquire);
        withdrawExchange();
        currentBlock = {nullptr, 0, InvalidDataExchangeBlockID};
        if (dataExchange)
            dataExchange->onActivate (processSetup, false);
        if (!wasActive)
            stateHandoff.publish (paramValues);
        offerExchange();
        active.store (true, std::memory_order_seq_cst);
    }
    else
    {
        // From here a process call leaves everything alone; the one under way is waited for.
        active.store (false, std::memory_order_seq_cst);
        withdrawExchange();
        if (dataExchange)
            dataExchange->onDeactivate();
        currentBlock = {nullptr, 0, InvalidDataExchangeBlockID};
        offerExchange();
        // A state loaded while active that no block took is applied now.
        float loaded[ProcessorState::kValueCount];
        if (stateHandoff.take (loaded))
            applyLoadedState (loaded);
        if (commitRequested.exchange (false))
        {
            historyA.commit (0, true);
            historyB.commit (0, true);
        }
    }
    return AudioEffect::setActive (state);
}

tresult PLUGIN_API EffProcessor::setupProcessing (ProcessSetup& setup)
{
    // Hosts set up only while inactive; while active a new rate would replace the lookahead
    // memory under the audio thread.
    if (active.load (std::memory_order_acquire))
        return kResultFalse;
    // Rates beyond any real interface are refused before they reach the engine (NaN too).
    if (!(setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate))
        return kResultFalse;
    auto sampleRate = static_cast<float> (setup.sampleRate);
    // Also prepares the lookahead memory for the longest delay at this rate.
    engine.setSampleRate (sampleRate);
    historyA.setInterval (sampleRate);
    historyB.setInterval (sampleRate);
    publishLatency();
    return AudioEffect::setupProcessing (setup);
}

tresult PLUGIN_API EffProcessor::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                     SpeakerArrangement* outputs, int32 numOuts)
{
    // Only while inactive, as for setupProcessing: the lookahead memory follows the inputs.
    if (active.load (std::memory_order_acquire))
        return kResultFalse;
    // The engine runs at most kMaxChannels on a bus and would write the rest silent: a wider
    // arrangement is refused, so that the host keeps or offers one that works.
    auto tooWide = [] (const SpeakerArrangement* arrangements, int32 count)
    {
        for (int32 i = 0; arrangements && i < count; ++i)
            if (SpeakerArr::getChannelCount (arrangements[i]) > Dsp::GateEngine::kMaxChannels)
                return true;
        return false;
    };
    if (tooWide (inputs, numIns) || tooWide (outputs, numOuts))
        return kResultFalse;
    tresult result = AudioEffect::setBusArrangements (inputs, numIns, outputs, numOuts);
    if (result != kResultTrue)
        return result;
    auto channels = [] (const SpeakerArrangement* arrangements, int32 count, int32 index) {
        return arrangements && index < count ? SpeakerArr::getChannelCount (arrangements[index])
                                             : 0;
    };
    inputChannelCount = channels (inputs, numIns, 0);
    outputChannelCount = channels (outputs, numOuts, 0);
    // The lookahead memory for this many inputs, here on the main thread.
    engine.reserveInputChannels (inputChannelCount);
    engine.setInputChannels (inputChannelCount);
    engine.setSideChainChannels (channels (inputs, numIns, 1));
    engine.setOutputChannels (outputChannelCount);
    return result;
}

tresult PLUGIN_API EffProcessor::canProcessSampleSize (int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API EffProcessor::getLatencySamples()
{
    return latencySamples.load (std::memory_order_acquire);
}

void EffProcessor::publishLatency()
{
    // The delay the engine really applies: its effective, possibly note-synchronised and
    // capped, lookahead.
    int32 samples = engine.lookaheadSamples();
    latencySamples.store (samples > 0 ? static_cast<uint32> (samples) : 0u,
                          std::memory_order_release);
}

tresult PLUGIN_API EffProcessor::getState (IBStream* state)
{
    if (!state)
        return kResultFalse;
    std::lock_guard<std::recursive_mutex> turn (stateCalls);
    float values[ProcessorState::kValueCount];
    if (active.load (std::memory_order_acquire))
    {
        // The newest state: one loaded but not yet applied, else the audio thread's copy.
        if (!stateHandoff.peekPending (values))
            stateHandoff.readPublished (values);
        commitRequested.store (true, std::memory_order_release);
    }
    else
    {
        historyA.commit (0, true);
        historyB.commit (0, true);
        for (int32 i = 0; i < ProcessorState::kValueCount; ++i)
            values[i] = SharedValues::load (paramValues + i);
    }
    return ProcessorState::write (state, values) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API EffProcessor::setState (IBStream* state)
{
    float values[ProcessorState::kValueCount];
    if (!ProcessorState::read (state, values))
        return kResultFalse;
    std::lock_guard<std::recursive_mutex> turn (stateCalls);
    ProcessorState::sanitize (values, paramTable);
    if (active.load (std::memory_order_acquire))
        stateHandoff.post (values);
    else
        applyLoadedState (values);
    return kResultOk;
}

void EffProcessor::applyLoadedState (const float* values)
{
    SharedValues::copy (paramValues, values, ProcessorState::kValueCount);
    selectSet();
    // Undo leads back to the values before the load.
    historyA.commit (0, true);
    historyB.commit (0, true);
    engine.setTempo (static_cast<float> (hostTempo));
    applyAllParameters();
    engine.updateAll();
    publishLatency();
    sendLookAheadIfChanged();
}

void EffProcessor::sendLookAheadIfChanged()
{
    if (!engine.latencyChanged)
        return;
    // The controller may ask the host for a restart before this call returns, and the host
    // then reads the latency: it must be the new one already.
    publishLatency();
    if (inProcess)
    {
        // The audio thread makes no message: the meter block carries the news.
        ++latencySequence;
        latencyNews = true;
        engine.latencyChanged = false;
        return;
    }
    IMessage* message = allocateMessage();
    if (!message)
        return; // the flag stays set: the next check tries again
    message->setMessageID (MyCompanyName::kLookAheadMessageId);
    if (IAttributeList* attributes = message->getAttributes())
        attributes->setFloat (MyCompanyName::kLookAheadValueAttribute,
                              static_cast<double> (currentValue (kTagLookaheadTime)));
    sendMessage (message);
    message->release();
    engine.latencyChanged = false;
}

} // namespace Vst
} // namespace Steinberg
