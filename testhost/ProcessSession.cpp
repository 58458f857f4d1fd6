// Parameter changes and process calls on buffers, with a process context.
#include "TestHost.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

//------------------------------------------------------------------------ parameter changes

int32 PLUGIN_API ParameterChanges::Queue::getPointCount()
{
    // Points are kept in the order addPoint was called, with no sorting by offset.
    return static_cast<int32> (points.size());
}

tresult PLUGIN_API ParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset,
                                                      ParamValue& value)
{
    // An index out of range answers kResultFalse and leaves both outputs untouched.
    if (index < 0 || index >= static_cast<int32> (points.size()))
        return kResultFalse;
    sampleOffset = points[static_cast<size_t> (index)].first;
    value = points[static_cast<size_t> (index)].second;
    return kResultTrue;
}

tresult PLUGIN_API ParameterChanges::Queue::addPoint (int32 sampleOffset, ParamValue value,
                                                      int32& index)
{
    // Appends without merging, so two points at the same offset stay two entries; index answers
    // the new point's place.
    points.emplace_back (sampleOffset, value);
    index = static_cast<int32> (points.size()) - 1;
    return kResultTrue;
}

tresult PLUGIN_API ParameterChanges::Queue::queryInterface (const TUID queried, void** obj)
{
    // FUnknown and IParamValueQueue both answer this same object.
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IParamValueQueue)
    QUERY_INTERFACE (queried, obj, IParamValueQueue::iid, IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

// A second add for the same id lands in that id's queue. For example, add (5, 0, 0.2) then add (5,
// 64, 0.7) gives one queue holding two points.
void ParameterChanges::add (ParamID id, int32 sampleOffset, double value)
{
    int32 index = 0;
    if (IParamValueQueue* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, value, index);
}

// The queue objects stay allocated; only the count of queues in use drops, and addParameterData
// replaces a slot's queue when it is reused.
void ParameterChanges::clear()
{
    used = 0;
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return used;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= used)
        return nullptr;
    return queues[static_cast<size_t> (index)].get();
}

// Searches linearly through the queues in use. A new id takes the first slot past them, replacing
// any old queue there with an empty one, or grows the vector. For example, after clear an id lands
// in slot 0 with a new Queue, so the points of the previous block are gone.
IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const ParamID& id, int32& index)
{
    for (int32 i = 0; i < used; ++i)
        if (queues[static_cast<size_t> (i)]->getParameterId() == id)
        {
            index = i;
            return queues[static_cast<size_t> (i)].get();
        }
    if (used < static_cast<int32> (queues.size()))
        queues[static_cast<size_t> (used)] = std::make_unique<Queue> (id);
    else
        queues.push_back (std::make_unique<Queue> (id));
    index = used++;
    return queues[static_cast<size_t> (index)].get();
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID queried, void** obj)
{
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE (queried, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

//------------------------------------------------------------------------ last-value host

std::vector<LastValueFeed::Change> LastValueFeed::feed (ParameterChanges& changes)
{
    // auto drops any reference, so this is a copy of the edit log taken at this moment.
    const auto log = edits.edits();
    // seen indexes the log; a log shorter than seen means it was cleared, and reading starts over
    // from 0.
    if (seen > log.size())
        seen = 0; // the log was cleared
    std::vector<Change> last;
    // Only perform records count, and the last value per id wins while ids keep the order of their
    // first appearance. For example, perform (3, 0.1), perform (7, 0.5), perform (3, 0.9) gives 3
    // → 0.9 and 7 → 0.5.
    for (; seen < log.size(); ++seen)
    {
        const EditRecord& e = log[seen];
        if (e.kind != EditRecord::kPerform)
            continue;
        auto it =
            std::find_if (last.begin(), last.end(), [&] (const Change& c) { return c.id == e.id; });
        if (it == last.end())
            last.push_back ({e.id, e.value});
        else
            it->value = e.value;
    }
    // Every change goes at sample offset 0 of the next block.
    for (const Change& c : last)
        changes.add (c.id, 0, c.value);
    return last;
}

//------------------------------------------------------------------------ session

namespace
{

// Counts other than 1 and 2 get one speaker bit per channel from the lowest bit, so 3 channels
// give 0b111 = 7. Counts of 64 or more set every bit, since a shift by 64 would be undefined.
SpeakerArrangement arrangementOf (int32 channels)
{
    if (channels == 1)
        return SpeakerArr::kMono;
    if (channels == 2)
        return SpeakerArr::kStereo;
    if (channels <= 0)
        return SpeakerArr::kEmpty;
    return channels >= 64 ? ~SpeakerArrangement (0) : (SpeakerArrangement (1) << channels) - 1;
}

void makeChannels (std::vector<std::vector<float>>& buffers, std::vector<float*>& pointers,
                   int32 channels, int32 frames)
{
    // A negative count gives no channels; each channel holds frames zeroed floats.
    buffers.assign (static_cast<size_t> (channels > 0 ? channels : 0),
                    std::vector<float> (static_cast<size_t> (frames), 0.f));
    pointers.clear();
    // The pointers are taken after assign, and they stay valid only while buffers is not
    // reassigned.
    for (auto& buffer : buffers)
        pointers.push_back (buffer.data());
}

} // namespace

// The channel buffers are sized once for maxBlockSize frames, so no call to run may ask for more
// samples than that.
ProcessSession::ProcessSession (PlugProvider& plug_, double sampleRate, int32 maxBlockSize,
                                BusLayout layout)
    : plug (plug_), rate (sampleRate), maxBlock (maxBlockSize), busLayout (layout)
{
    makeChannels (inputs, inputPointers, busLayout.inputChannels, maxBlock);
    makeChannels (sideChains, sideChainPointers, busLayout.sideChainChannels, maxBlock);
    makeChannels (outputs, outputPointers, busLayout.outputChannels, maxBlock);

    // Defaults of 120 beats a minute in 4/4, with flags marking tempo, time signature and musical
    // position as valid.
    processContext.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                           ProcessContext::kProjectTimeMusicValid;
    processContext.sampleRate = rate;
    processContext.tempo = 120.0;
    processContext.timeSigNumerator = 4;
    processContext.timeSigDenominator = 4;
}

ProcessSession::~ProcessSession()
{
    stop();
}

tresult ProcessSession::start()
{
    IAudioProcessor* processor = plug.processor();
    IComponent* component = plug.component();
    if (!processor || !component)
        return kResultFalse;

    // The side chain is the second input bus. With no side-chain channels inputCount is 1, and
    // ins[1] is never passed.
    SpeakerArrangement ins[2] = {arrangementOf (busLayout.inputChannels),
                                 arrangementOf (busLayout.sideChainChannels)};
    SpeakerArrangement outs[1] = {arrangementOf (busLayout.outputChannels)};
    int32 inputCount = busLayout.sideChainChannels > 0 ? 2 : 1;
    // Only kResultTrue is accepted here, while the later calls accept kResultOk.
    tresult result = processor->setBusArrangements (ins, inputCount, outs, 1);
    if (result != kResultTrue)
        return result;

    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    result = processor->setupProcessing (setup);
    if (result != kResultOk)
        return result;
    if (busLayout.sideChainChannels > 0)
        component->activateBus (kAudio, kInput, 1, true);
    result = component->setActive (true);
    if (result != kResultOk)
        return result;
    result = processor->setProcessing (true);
    // kNotImplemented from setProcessing still counts as started.
    if (result != kResultOk && result != kNotImplemented)
        return result;
    isRunning = true;
    return kResultOk;
}

// Undoes start in reverse order, and does nothing unless start got all the way through.
void ProcessSession::stop()
{
    if (!isRunning)
        return;
    plug.processor()->setProcessing (false);
    plug.component()->setActive (false);
    if (busLayout.sideChainChannels > 0)
        plug.component()->activateBus (kAudio, kInput, 1, false);
    isRunning = false;
}

// The bus descriptors are re-pointed and ProcessData is reset on every call, so no field of the
// previous block carries over.
ProcessData& ProcessSession::prepare (int32 numSamples)
{
    inputBuses[0].numChannels = busLayout.inputChannels;
    inputBuses[0].silenceFlags = 0;
    inputBuses[0].channelBuffers32 = inputPointers.data();
    inputBuses[1].numChannels = busLayout.sideChainChannels;
    inputBuses[1].silenceFlags = 0;
    inputBuses[1].channelBuffers32 = sideChainPointers.data();
    outputBus.numChannels = busLayout.outputChannels;
    outputBus.silenceFlags = 0;
    outputBus.channelBuffers32 = outputPointers.data();

    processData = ProcessData();
    processData.processMode = kRealtime;
    processData.symbolicSampleSize = kSample32;
    processData.numSamples = numSamples;
    processData.numInputs = busLayout.sideChainChannels > 0 ? 2 : 1;
    processData.inputs = inputBuses;
    processData.numOutputs = 1;
    processData.outputs = &outputBus;
    processData.inputParameterChanges = &changes;
    // Cleared so the output changes hold only what this block reports.
    reported.clear();
    processData.outputParameterChanges = &reported;
    processData.processContext = &processContext;
    return processData;
}

// Input changes are cleared after the call, so each applies to one block only. Time then advances
// by the block: at 48000 Hz, 120 beats a minute and 512 frames, projectTimeMusic grows by 512 /
// 48000 × 120 / 60 ≈ 0.0213 quarter notes.
tresult ProcessSession::process()
{
    tresult result = plug.processor()->process (processData);
    int32 frames = processData.numSamples > 0 ? processData.numSamples : 0;
    changes.clear();
    processContext.projectTimeSamples += frames;
    processContext.continousTimeSamples += frames;
    processContext.projectTimeMusic += frames / rate * processContext.tempo / 60.0;
    return result;
}

// prepare before process, since process reads the ProcessData that prepare filled.
tresult ProcessSession::run (int32 numSamples)
{
    prepare (numSamples);
    return process();
}

} // namespace TestHost
