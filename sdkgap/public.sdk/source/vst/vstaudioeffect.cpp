// Stand-in for vstaudioeffect.cpp: AudioEffect's buses and set-up; event inputs only, no 64-bit.
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Steinberg
{
namespace Vst
{

AudioEffect::AudioEffect()
{
    // What a processor runs with until the host's first setupProcessing.
    processSetup.processMode = kRealtime;
    // These are placeholder values. setupProcessing replaces all of them as soon as the host
    // accepts a setup.
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput (const TChar* name, SpeakerArrangement arr, BusType busType,
                                      int32 flags)
{
    // IPtr with false takes over the new bus's initial reference without adding another, so the
    // list holds the only reference. The returned raw pointer stays valid while the bus remains in
    // the list.
    auto* bus = new AudioBus (name, busType, flags, arr);
    audioInputs.push_back (IPtr<Vst::Bus> (bus, false));
    return bus;
}

AudioBus* AudioEffect::addAudioOutput (const TChar* name, SpeakerArrangement arr, BusType busType,
                                       int32 flags)
{
    auto* bus = new AudioBus (name, busType, flags, arr);
    audioOutputs.push_back (IPtr<Vst::Bus> (bus, false));
    return bus;
}

EventBus* AudioEffect::addEventInput (const TChar* name, int32 channels, BusType busType,
                                      int32 flags)
{
    // Event buses get their own list, so they are never counted as audio buses by getAudioInput or
    // setBusArrangements.
    auto* bus = new EventBus (name, busType, flags, channels);
    eventInputs.push_back (IPtr<Vst::Bus> (bus, false));
    return bus;
}

AudioBus* AudioEffect::getAudioInput (int32 index)
{
    // Any index outside the list, negative ones included, yields nullptr instead of reaching at().
    // The cast below relies on audioInputs holding AudioBus objects, as addAudioInput stores.
    if (index < 0 || index >= static_cast<int32> (audioInputs.size()))
        return nullptr;
    return static_cast<AudioBus*> (audioInputs.at (index).get());
}

AudioBus* AudioEffect::getAudioOutput (int32 index)
{
    if (index < 0 || index >= static_cast<int32> (audioOutputs.size()))
        return nullptr;
    return static_cast<AudioBus*> (audioOutputs.at (index).get());
}

tresult PLUGIN_API AudioEffect::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
    // Every check runs before any bus is touched, so a refused call changes nothing. For example,
    // with one input bus, numIns 2 gets kResultFalse. Buses beyond numIns or numOuts keep their
    // current arrangement.
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    if (numIns > static_cast<int32> (audioInputs.size()) ||
        numOuts > static_cast<int32> (audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;

    for (int32 i = 0; i < numIns; ++i)
        getAudioInput (i)->setArrangement (inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        getAudioOutput (i)->setArrangement (outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement (BusDirection dir, int32 index,
                                                   SpeakerArrangement& arr)
{
    // Any direction other than kInput is read as an output bus.
    AudioBus* bus = dir == kInput ? getAudioInput (index) : getAudioOutput (index);
    if (!bus)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize (int32 symbolicSampleSize)
{
    // Only 32-bit samples are accepted; kSample64 gets kResultFalse.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing (ProcessSetup& setup)
{
    // A refused setup leaves the previous processSetup in place, which is the constructor's
    // defaults if no setup has been accepted yet.
    if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
