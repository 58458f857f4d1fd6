// The audio processor component: lifecycle, buses, component state, latency and the meter
// sender; block processing is in EffProcessorProcess.cpp.
#pragma once

#include "GateEngine.h"
#include "ParamHistory.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "ProcessorState.h"
#include "StateHandoff.h"

#include "public.sdk/source/vst/utility/dataexchange.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Steinberg
{
namespace Vst
{

class EffProcessor : public AudioEffect
{
public:
    EffProcessor();
    ~EffProcessor() override;

    // IPluginBase
    tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
    tresult PLUGIN_API terminate() SMTG_OVERRIDE;
    // IConnectionPoint
    tresult PLUGIN_API connect (IConnectionPoint* other) SMTG_OVERRIDE;
    tresult PLUGIN_API disconnect (IConnectionPoint* other) SMTG_OVERRIDE;
    tresult PLUGIN_API notify (IMessage* message) SMTG_OVERRIDE;
    // IComponent
    tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;
    tresult PLUGIN_API setState (IBStream* state) SMTG_OVERRIDE;
    tresult PLUGIN_API getState (IBStream* state) SMTG_OVERRIDE;
    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                           SpeakerArrangement* outputs,
                                           int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) SMTG_OVERRIDE;
    tresult PLUGIN_API process (ProcessData& data) SMTG_OVERRIDE;

    // False when construction could not allocate; the factory then reports a failed creation.
    bool isUsable() const;

    void sendLookAheadIfChanged();
    void createDataExchange();
    void applyAllParameters();
    void applyParameter (int32 index, float plain, float normalized);

private:
    void selectSet();
    // The handler the audio thread may use: withdrawn before the main thread changes or
    // deletes it (which waits for the process call under way to leave), offered again after.
    void withdrawExchange();
    void offerExchange();
    void waitForProcessCall() const;
    // The loaded-state steps after the values are in place: set, histories, engine, latency.
    void applyLoadedState (const float* values);
    void publishLatency();
    // Block processing steps (EffProcessorProcess.cpp).
    void takeContext (const ProcessContext* context);
    void applyChanges (IParameterChanges* changes, int32 numSamples);
    void applyHostValue (int32 tag, float value);
    void stepPattern (int32 step);
    void nextPattern (int32 numSamples);
    void previousPattern (int32 numSamples);
    void undo (int32 numSamples);
    void redo (int32 numSamples);
    void paste (int32 numSamples);
    struct ActionRow
    {
        int32 tag;
        void (EffProcessor::*act) (int32 numSamples);
    };
    static const ActionRow kActionRows[5];
    void applyThresholdsLock (float oldAttack, float oldRelease);
    bool sendMeterBlock();
    static void silenceOutputs (ProcessData& data);
    void reportStatus (IParameterChanges* changes);
    float value (int32 entry) const;
    void setValue (int32 entry, float newValue);
    float currentValue (int32 tag) const;
    void setCurrentValue (int32 tag, float newValue);

    std::unique_ptr<DataExchangeHandler> dataExchange;
    DataExchangeBlock currentBlock{nullptr, 0, InvalidDataExchangeBlockID};
    Dsp::GateEngine engine;
    ParamTable paramTable;
    ParamHistory* currentHistory{nullptr};
    ParamHistory historyA;
    ParamHistory historyB;
    float* lastSeen{nullptr};
    float* paramValues{nullptr};
    float* currentSet{nullptr};
    float* setA{nullptr};
    float* setB{nullptr};
    double hostTempo{100.0};
    int64 lastProjectTime{0};
    bool thresholdsLocked{true};
    int32 inputChannelCount{0};
    int32 outputChannelCount{0};
    // The longest block since the last meter block: the controller learns the host's block.
    int32 longestBlock{0};
    // Side Chain Status of the last block with audio, and what the host was last told of the
    // two read-only status parameters (the controller starts at these values).
    float sideChainStatus{0.f};
    float reportedSideChainStatus{0.f};
    float reportedThresholdsLocked{1.f};
    // The last valid time signature of the host; 4/4 until it gives one.
    int32 timeSigNumerator{4};
    int32 timeSigDenominator{4};

    // While active, process may run at any moment: state loads and saves go through the
    // handoff instead of touching what process uses. While inactive, process touches nothing
    // but the host's output buffers, so the main thread has everything to itself once the
    // process call that saw it active has left.
    std::atomic<bool> active{false};
    // Counts process calls' entries and exits, so odd while one runs. The main thread waits
    // for the call under way to leave, not for a pause between calls; the audio thread never
    // waits. With active and meterExchange it forms a store-then-load pair on each side (all
    // sequentially consistent): either the main thread sees the call, or the call sees the
    // main thread's change.
    std::atomic<uint32> processCalls{0};
    std::atomic<DataExchangeHandler*> meterExchange{nullptr};
    std::atomic<bool> commitRequested{false};
    StateHandoff stateHandoff;
    // Hosts should not load or save from two threads at once; where one does, the loads and
    // saves take turns here, on the main-thread side only. Recursive: a load's latency message
    // can bring the host back in on the same thread.
    std::recursive_mutex stateCalls;
    std::atomic<uint32> latencySamples{0};
    // Inside process a latency change is news for the controller, not a message: it counts up
    // latencySequence, which travels in every meter block, and the block that changed it sends
    // one at once (latencyNews) instead of waiting for the display's next update.
    bool inProcess{false};
    bool latencyNews{false};
    uint16_t latencySequence{0};
};

} // namespace Vst
} // namespace Steinberg
