// Block processing of the audio processor: tempo and transport, parameter changes, A/B sets,
// actions, the thresholds lock, the engine run, the undo history and the meter block.
#include "EffProcessor.h"

#include "MeterBlock.h"
#include "ParamSteps.h"
#include "SharedValues.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ParamIds;

namespace Steinberg
{
namespace Vst
{

namespace
{

using Dsp::GateEngine;

using ApplyFn = void (*) (GateEngine& engine, float plain, float normalized);

// Truncates toward zero; a value an int32 cannot hold goes to its nearest end.
int32 toInteger (float plain)
{
    if (!(plain == plain))
        return 0;
    if (plain >= 2147483520.f)
        return std::numeric_limits<int32>::max();
    if (plain <= -2147483520.f)
        return std::numeric_limits<int32>::min();
    return static_cast<int32> (plain);
}

template <void (GateEngine::*setter) (bool)> void onFlag (GateEngine& engine, float plain, float)
{
    (engine.*setter) (plain != 0.f);
}

template <void (GateEngine::*setter) (int32_t)>
void integer (GateEngine& engine, float plain, float)
{
    (engine.*setter) (toInteger (plain));
}

// Plain values in their units; note indices too, which the note setters truncate themselves.
template <void (GateEngine::*setter) (float)> void plain (GateEngine& engine, float value, float)
{
    (engine.*setter) (value);
}

void loCut (GateEngine& engine, float hz, float normalized)
{
    engine.setLoCut (hz, normalized > 0.f);
}

void hiCut (GateEngine& engine, float hz, float normalized)
{
    engine.setHiCut (hz, normalized < 1.f);
}

void forceRel (GateEngine& engine, float ms, float normalized)
{
    engine.setForceRelTime (ms, normalized);
}

// How each stored parameter reaches the engine, in tag order; null: no setter.
// clang-format off
constexpr ApplyFn kApplyRows[] = {
    nullptr,                                    // 0  AB: the processor selects the set itself
    onFlag<&GateEngine::setBypass>,             // 1  Bypass
    nullptr,                                    // 2
    onFlag<&GateEngine::setMonitorTrigger>,     // 3  Monitor Trigger
    onFlag<&GateEngine::setSuppressClicks>,     // 4  Suppress Clicks
    onFlag<&GateEngine::setLinkChannels>,       // 5  Link Channels
    onFlag<&GateEngine::setDuck>,               // 6  Duck
    nullptr,                                    // 7
    integer<&GateEngine::setAttackShape>,       // 8  Attack Shape
    integer<&GateEngine::setReleaseShape>,      // 9  Release Shape
    nullptr,                                    // 10
    plain<&GateEngine::setOutputGain>,          // 11 Output Gain
    plain<&GateEngine::setTriggerLevel>,        // 12 Trigger Level
    plain<&GateEngine::setAttackThreshold>,     // 13 Attack Thresh
    plain<&GateEngine::setReleaseThreshold>,    // 14 Release Thresh
    plain<&GateEngine::setRange>,               // 15 Range
    loCut,                                      // 16 Lo-Cut Freq
    hiCut,                                      // 17 Hi-Cut Freq
    plain<&GateEngine::setBeatSkip>,            // 18 Beat Skip
    integer<&GateEngine::setSkipPattern>,       // 19 Skip Pattern
    onFlag<&GateEngine::setAttackSync>,         // 20 Sync Attack
    onFlag<&GateEngine::setReleaseSync>,        // 21 Sync Release
    onFlag<&GateEngine::setHoldOpenSync>,       // 22 Sync Hold Open
    onFlag<&GateEngine::setHoldClosedSync>,     // 23 Sync Hold Closed
    onFlag<&GateEngine::setDelayAttSync>,       // 24 Sync Delay Att
    onFlag<&GateEngine::setForceRelSync>,       // 25 Sync Force Rel
    onFlag<&GateEngine::setLookaheadSync>,      // 26 Sync Lookahead
    onFlag<&GateEngine::setScrollSync>,         // 27 Sync Scroll
    plain<&GateEngine::setAttackTime>,          // 28 Attack Time
    plain<&GateEngine::setReleaseTime>,         // 29 Release Time
    plain<&GateEngine::setHoldOpenTime>,        // 30 Hold Open Time
    plain<&GateEngine::setHoldClosedTime>,      // 31 Hold Closed Time
    plain<&GateEngine::setDelayAttTime>,        // 32 Delay Att Time
    forceRel,                                   // 33 Force Rel Time
    plain<&GateEngine::setLookaheadTime>,       // 34 Lookahead Time
    plain<&GateEngine::setScrollTime>,          // 35 Scroll Time
    plain<&GateEngine::setAttackNotes>,         // 36 Attack Notes Menu
    plain<&GateEngine::setReleaseNotes>,        // 37 Release Notes Menu
    plain<&GateEngine::setHoldOpenNotes>,       // 38 Hold Open Notes Menu
    plain<&GateEngine::setHoldClosedNotes>,     // 39 Hold Closed Notes Menu
    plain<&GateEngine::setDelayAttNotes>,       // 40 Delay Att Notes Menu
    plain<&GateEngine::setForceRelNotes>,       // 41 Force Rel Notes Menu
    plain<&GateEngine::setLookaheadNotes>,      // 42 Lookahead Notes Menu
    plain<&GateEngine::setScrollNotes>,         // 43 Scroll Notes Menu
    plain<&GateEngine::setAttackNotes>,         // 44 Attack Notes
    plain<&GateEngine::setReleaseNotes>,        // 45 Release Notes
    plain<&GateEngine::setHoldOpenNotes>,       // 46 Hold Open Notes
    plain<&GateEngine::setHoldClosedNotes>,     // 47 Hold Closed Notes
    plain<&GateEngine::setDelayAttNotes>,       // 48 Delay Att Notes
    plain<&GateEngine::setForceRelNotes>,       // 49 Force Rel Notes
    plain<&GateEngine::setLookaheadNotes>,      // 50 Lookahead Notes
    plain<&GateEngine::setScrollNotes>,         // 51 Scroll Notes
};
// clang-format on
static_assert (std::size (kApplyRows) == kStoredParamCount);

// The menu of a note value (36 to 43) and the note parameter (44 to 51) name the same value.
constexpr int32 kNotesMenuFirst = kTagAttackNotesMenu;
constexpr int32 kNotesFirst = kTagAttackNotes;
constexpr int32 kNotePairs = 8;

} // namespace

// The action parameters, each with what it does.
// clang-format off
const EffProcessor::ActionRow EffProcessor::kActionRows[] = {
    {kTagNextPattern,     &EffProcessor::nextPattern},
    {kTagPreviousPattern, &EffProcessor::previousPattern},
    {kTagUndo,            &EffProcessor::undo},
    {kTagRedo,            &EffProcessor::redo},
    {kTagPaste,           &EffProcessor::paste},
};
// clang-format on

namespace
{

// A bus the block can use: channels present and every buffer there.
bool usable (const AudioBusBuffers& bus)
{
    if (bus.numChannels <= 0 || !bus.channelBuffers32)
        return false;
    for (int32 c = 0; c < bus.numChannels; ++c)
        if (!bus.channelBuffers32[c])
            return false;
    return true;
}

// The readable, non-NaN points of a queue: the last one's value, and whether any reached 0.5.
struct QueueReading
{
    bool valid{false};
    double last{0.0};
    bool pressed{false};
};

QueueReading readQueue (IParamValueQueue* queue)
{
    QueueReading reading;
    int32 count = queue->getPointCount();
    for (int32 i = 0; i < count; ++i)
    {
        int32 offset = 0;
        ParamValue v = 0.0;
        if (queue->getPoint (i, offset, v) != kResultTrue || std::isnan (v))
            continue;
        reading.pressed = reading.pressed || v >= 0.5;
        if (i == count - 1)
        {
            reading.valid = true;
            reading.last = std::clamp (v, 0.0, 1.0);
        }
    }
    return reading;
}

} // namespace

float EffProcessor::value (int32 entry) const
{
    return SharedValues::load (paramValues + entry);
}

void EffProcessor::setValue (int32 entry, float newValue)
{
    SharedValues::store (paramValues + entry, newValue);
}

float EffProcessor::currentValue (int32 tag) const
{
    return SharedValues::load (currentSet + tag);
}

void EffProcessor::setCurrentValue (int32 tag, float newValue)
{
    SharedValues::store (currentSet + tag, newValue);
}

void EffProcessor::applyParameter (int32 index, float plainValue, float normalized)
{
    // A list parameter between two entries runs as the entry the host shows for it.
    if (ParamSteps::stepCount (index) != 0)
    {
        normalized = ParamSteps::quantize (index, normalized);
        plainValue = paramTable.toPlain (index, normalized);
    }
    if (index >= 0 && index < kStoredParamCount && kApplyRows[index])
        kApplyRows[index](engine, plainValue, normalized);
    sendLookAheadIfChanged();
}

void EffProcessor::applyAllParameters()
{
    for (int32 i = 0; i < kStoredParamCount; ++i)
    {
        float v = i < ProcessorState::kSetA ? value (i) : currentValue (i);
        applyParameter (i, paramTable.toPlain (i, v), v);
    }
    thresholdsLocked = currentValue (kTagReleaseThresh) == currentValue (kTagAttackThresh);
}

void EffProcessor::takeContext (const ProcessContext* context)
{
    if (!context)
        return;
    // Only a usable tempo and time signature replace the last good ones.
    auto tempo = static_cast<float> (context->tempo);
    if ((context->state & ProcessContext::kTempoValid) && std::isfinite (tempo) && tempo > 0.f &&
        context->tempo != hostTempo)
    {
        hostTempo = context->tempo;
        engine.setTempo (tempo);
    }
    if ((context->state & ProcessContext::kTimeSigValid) && context->timeSigNumerator > 0 &&
        context->timeSigDenominator > 0)
    {
        timeSigNumerator = context->timeSigNumerator;
        timeSigDenominator = context->timeSigDenominator;
    }
    auto position = static_cast<int32> (
        static_cast<uint32> (static_cast<uint64> (context->projectTimeSamples) & 0xFFFFFFFFu));
    engine.setBarPosition (position, timeSigNumerator, timeSigDenominator);
}

void EffProcessor::applyHostValue (int32 tag, float v)
{
    if (tag == kTagAB)
    {
        // Decided once, from the stored value, for the selector and the selected set alike.
        float stored = v >= 0.5f ? 1.f : 0.f;
        setValue (kTagAB, stored);
        SharedValues::store (lastSeen + kTagAB, stored);
        selectSet();
        applyAllParameters();
        return;
    }
    if (tag == kTagBypass)
    {
        setValue (kTagBypass, v);
        SharedValues::store (lastSeen + kTagBypass, v);
        applyParameter (kTagBypass, v, v);
        return;
    }
    setCurrentValue (tag, v);
    if (v == SharedValues::load (lastSeen + tag))
        return;
    SharedValues::store (lastSeen + tag, v);
    float plainValue = paramTable.toPlain (tag, v);
    if (tag >= kNotesMenuFirst && tag < kNotesMenuFirst + kNotePairs)
        setCurrentValue (tag + kNotePairs, ParamSteps::quantize (tag, v)); // the menu's entry
    else if (tag >= kNotesFirst && tag < kNotesFirst + kNotePairs)
    {
        // The menu gets the whole note index, converted back to its own slot.
        int32 menu = tag - kNotePairs;
        setCurrentValue (menu, paramTable.toNormalized (menu, paramTable.toPlain (menu, v)));
    }
    applyParameter (tag, plainValue, v);
}

void EffProcessor::stepPattern (int32 step)
{
    float pattern = paramTable.toPlain (kTagSkipPattern, currentValue (kTagSkipPattern)) +
                    static_cast<float> (step);
    // The stored value stays a host value: within 0..1.
    float stored = std::clamp (paramTable.toNormalized (kTagSkipPattern, pattern), 0.f, 1.f);
    setCurrentValue (kTagSkipPattern, stored);
    applyParameter (kTagSkipPattern, paramTable.toPlain (kTagSkipPattern, stored), stored);
}

void EffProcessor::paste (int32 numSamples)
{
    bool fromA = !ProcessorState::selectsSetB (value (kTagAB));
    float* from = fromA ? setA : setB;
    float* to = fromA ? setB : setA;
    SharedValues::copy (to, from, ProcessorState::kSetSize);
    setValue (kTagAB, fromA ? 1.f : 0.f);
    selectSet();
    currentHistory->commit (numSamples, true);
    thresholdsLocked = currentValue (kTagReleaseThresh) == currentValue (kTagAttackThresh);
}

void EffProcessor::applyChanges (IParameterChanges* changes, int32 numSamples)
{
    if (!changes)
        return;
    int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData (q);
        if (!queue)
            continue;
        auto tag = static_cast<int32> (queue->getParameterId());
        QueueReading reading = readQueue (queue);
        if (tag >= 0 && tag < kStoredParamCount)
        {
            if (reading.valid)
                applyHostValue (tag, static_cast<float> (reading.last));
            continue;
        }
        // An action acts once in a block where its button went down; a release alone that a
        // block boundary split off does nothing.
        if (!reading.pressed)
            continue;
        for (const ActionRow& row : kActionRows)
            if (row.tag == tag)
                (this->*row.act) (numSamples);
    }
}

void EffProcessor::nextPattern (int32)
{
    stepPattern (1);
}

void EffProcessor::previousPattern (int32)
{
    stepPattern (-1);
}

void EffProcessor::undo (int32 numSamples)
{
    // A change still pending becomes a snapshot of its own first.
    currentHistory->commit (numSamples, true);
    currentHistory->undo();
    applyAllParameters();
}

void EffProcessor::redo (int32 numSamples)
{
    currentHistory->commit (numSamples, true);
    currentHistory->redo();
    applyAllParameters();
}

void EffProcessor::applyThresholdsLock (float oldAttack, float oldRelease)
{
    float newAttack = currentValue (kTagAttackThresh);
    float newRelease = currentValue (kTagReleaseThresh);
    if (newRelease > newAttack)
        thresholdsLocked = true;
    else if (newRelease < oldRelease)
        thresholdsLocked = false;
    if (!thresholdsLocked)
        return;
    if (newAttack != oldAttack)
    {
        setCurrentValue (kTagReleaseThresh, newAttack);
        engine.setReleaseThreshold (paramTable.toPlain (kTagReleaseThresh, newAttack));
    }
    else if (newRelease != oldRelease)
    {
        setCurrentValue (kTagAttackThresh, newRelease);
        engine.setAttackThreshold (paramTable.toPlain (kTagAttackThresh, newRelease));
    }
}

// The controller reads as many scope columns from the rings as the history writes.
static_assert (kScopeColumnCount == Dsp::DisplayHistory::kPoints);

bool EffProcessor::sendMeterBlock()
{
    Dsp::DisplayHistory& history = engine.history;
    history.dataReady = false;
    // Read once: the main thread withdraws it only after waiting for this call to leave.
    DataExchangeHandler* exchange = meterExchange.load (std::memory_order_seq_cst);
    if (!exchange)
        return false;
    if (currentBlock.blockID == InvalidDataExchangeBlockID)
        currentBlock = exchange->getCurrentOrNewBlock();
    if (currentBlock.blockID == InvalidDataExchangeBlockID || !currentBlock.data ||
        currentBlock.size < sizeof (MeterBlock))
        return false;

    auto* block = static_cast<MeterBlock*> (currentBlock.data);
    block->elapsedTime = history.elapsedTimeAddress();
    block->inputMin = history.inputMin;
    block->inputMax = history.inputMax;
    block->outputMin = history.outputMin;
    block->outputMax = history.outputMax;
    block->gateMin = history.gateMin;
    block->gateMax = history.gateMax;
    block->thresholdsLocked = thresholdsLocked ? 1.f : 0.f;
    block->sideChainActive = sideChainStatus;
    block->lastSeen = lastSeen;
    block->paramValues = paramValues;
    block->historyRescaled = history.historyRescaled ? 1 : 0;
    history.historyRescaled = false;
    block->latencySequence = latencySequence;
    block->longestBlock =
        static_cast<float> (static_cast<double> (longestBlock) / processSetup.sampleRate);
    longestBlock = 0;
    block->historyWriteIndex = history.historyWriteIndexAddress();
    block->historyMin = history.historyMinAddress();
    block->historyMax = history.historyMaxAddress();

    exchange->sendCurrentBlock();
    currentBlock = exchange->getCurrentOrNewBlock();
    return true;
}

void EffProcessor::reportStatus (IParameterChanges* changes)
{
    // A host's generic window shows these only from the block's output changes. A change the
    // host could not take is offered again with the next block.
    if (!changes)
        return;
    struct Row
    {
        ParamID tag;
        float value;
        float& reported;
    };
    const Row rows[] = {
        {kTagThresholdsLocked, thresholdsLocked ? 1.f : 0.f, reportedThresholdsLocked},
        {kTagSideChainStatus, sideChainStatus, reportedSideChainStatus},
    };
    for (const Row& row : rows)
    {
        if (row.value == row.reported)
            continue;
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        IParamValueQueue* queue = changes->addParameterData (row.tag, queueIndex);
        if (queue && queue->addPoint (0, row.value, pointIndex) == kResultTrue)
            row.reported = row.value;
    }
}

void EffProcessor::silenceOutputs (ProcessData& data)
{
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        if (!bus.channelBuffers32 || bus.numChannels <= 0 || data.numSamples <= 0)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (float* samples = bus.channelBuffers32[c])
                std::fill (samples, samples + data.numSamples, 0.f);
        bus.silenceFlags =
            bus.numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << bus.numChannels) - 1;
    }
}

tresult PLUGIN_API EffProcessor::process (ProcessData& data)
{
    // Counted before active is read, as the main thread stores active before it looks here.
    processCalls.fetch_add (1u, std::memory_order_seq_cst);
    if (!active.load (std::memory_order_seq_cst))
    {
        // A host that processes while inactive (or while it deactivates) gets silence; the main
        // thread may be changing anything else.
        silenceOutputs (data);
        processCalls.fetch_add (1u, std::memory_order_seq_cst);
        return kResultOk;
    }
    inProcess = true;
    // A state loaded on the main thread while active, and a save's history commit.
    float loaded[ProcessorState::kValueCount];
    if (stateHandoff.take (loaded))
        applyLoadedState (loaded);
    if (commitRequested.exchange (false, std::memory_order_acq_rel))
    {
        historyA.commit (0, true);
        historyB.commit (0, true);
    }

    takeContext (data.processContext);
    float oldAttack = currentValue (kTagAttackThresh);
    float oldRelease = currentValue (kTagReleaseThresh);
    applyChanges (data.inputParameterChanges, data.numSamples);
    applyThresholdsLock (oldAttack, oldRelease);

    // A block without usable buses or samples still took its parameters; no audio is touched.
    bool audio = data.numSamples > 0 && data.numInputs > 0 && data.numOutputs > 0 && data.inputs &&
                 data.outputs && usable (data.inputs[0]) && usable (data.outputs[0]);
    if (audio)
    {
        AudioBusBuffers& input = data.inputs[0];
        AudioBusBuffers& output = data.outputs[0];
        const AudioBus* aux = getAudioInput (1);
        bool sideChain = aux && aux->isActive() && data.numInputs > 1 && usable (data.inputs[1]);
        float* const* sideBuffers = sideChain ? data.inputs[1].channelBuffers32 : nullptr;
        int32 sideChannels = sideChain ? data.inputs[1].numChannels : 0;

        if (input.numChannels != inputChannelCount)
        {
            engine.setInputChannels (input.numChannels);
            inputChannelCount = input.numChannels;
        }
        engine.setSideChainChannels (sideChannels);
        if (output.numChannels != outputChannelCount)
        {
            engine.setOutputChannels (output.numChannels);
            outputChannelCount = output.numChannels;
        }
        if (const ProcessContext* context = data.processContext)
        {
            engine.setDisplayActive (context->projectTimeSamples != lastProjectTime);
            lastProjectTime = context->projectTimeSamples;
        }
        engine.processBlock (sideBuffers, input.channelBuffers32, output.channelBuffers32,
                             data.numSamples);
        longestBlock = std::max (longestBlock, data.numSamples);
        output.silenceFlags = 0;
        currentHistory->commit (data.numSamples, false);
        sideChainStatus = sideChain ? 1.f : 0.f;
        // A tempo-driven lookahead change (the block takes it once the tempo has held) is
        // announced with this block's meter block.
        sendLookAheadIfChanged();
        if (engine.history.dataReady || latencyNews)
            latencyNews = !sendMeterBlock() && latencyNews;
    }
    reportStatus (data.outputParameterChanges);

    sendLookAheadIfChanged();
    publishLatency();
    stateHandoff.publish (paramValues);
    inProcess = false;
    processCalls.fetch_add (1u, std::memory_order_seq_cst);
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
