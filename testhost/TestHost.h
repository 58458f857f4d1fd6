// An offline VST 3 host of our own: it loads a bundle exactly as a DAW does (dlopen or
// LoadLibrary, the module entry, the factory), creates and connects processor and controller,
// and drives them block by block. Tests and the render command use it; it never links the
// plug-in's classes.
//
//   auto module = TestHost::Module::load (bundlePath, error);
//   TestHost::HostContext host;                  // IHostApplication, messages, data exchange
//   TestHost::PlugProvider plug (*module, host); // processor + controller, initialized, connected
//   TestHost::ProcessSession session (plug, 48000.0, 512);
//   session.start ();
//   session.inputChanges ().add (tag, sampleOffset, value);
//   session.run (512);                           // one process call on session.in/out buffers
#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstdataexchange.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestHost
{

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::uint32;

//------------------------------------------------------------------------ module

// A loaded module: its shared library, entry points and factory. Unloads on destruction.
class Module
{
public:
    using GetFactoryProc = Steinberg::IPluginFactory*(PLUGIN_API*)();

    // bundlePath is a .vst3 bundle folder or the library file inside it; null and a one-line
    // reason in error when the module cannot be loaded or has no factory.
    static std::unique_ptr<Module> load (const std::string& bundlePath, std::string& error);
    ~Module();
    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    // The factory from the first GetPluginFactory call, held until unload.
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    // The raw export, for checks of the module's own factory handling.
    GetFactoryProc getFactoryProc() const { return getFactory; }
    const std::string& libraryPath() const { return path; }
    // Releases the held factory and asks the module for one again, as a host does that drops
    // every reference and comes back later; false when the module answers none.
    bool renewFactory();

    // The bundle's library inside a bundle folder, for the platform this host runs on.
    static std::string libraryInBundle (const std::string& bundlePath);

private:
    Module() = default;

    std::string path;
    void* library{nullptr};
    GetFactoryProc getFactory{nullptr};
    Steinberg::IPluginFactory* pluginFactory{nullptr};
};

// One class of the factory, as the host reads it.
struct ClassInfo
{
    Steinberg::PClassInfo2 info;
    Steinberg::PClassInfoW unicode;
    bool hasUnicode{false};
};
std::vector<ClassInfo> listClasses (Steinberg::IPluginFactory* factory);

//------------------------------------------------------------------------ host context

// A block the host's data-exchange queue delivered.
struct DeliveredBlock
{
    Steinberg::Vst::DataExchangeUserContextID userContextID;
    std::vector<uint8_t> bytes;
};

// The host's IDataExchangeHandler: queues opened by processors, blocks locked and freed on the
// audio thread, delivered to the connected controller's IDataExchangeReceiver by dispatch () on
// the thread that calls it (the host's UI thread). Every delivered block is recorded.
class HostDataExchange : public Steinberg::Vst::IDataExchangeHandler
{
public:
    HostDataExchange();
    virtual ~HostDataExchange();

    // The controller that receives what processor opens; PlugProvider sets it on connect.
    void setReceiver (Steinberg::Vst::IAudioProcessor* processor,
                      Steinberg::Vst::IDataExchangeReceiver* receiver);
    // Delivers every block sent so far; answers how many.
    uint32 dispatch();
    std::vector<DeliveredBlock> delivered() const;
    uint32 openQueueCount() const;
    // Hands out blocks of this size whatever the processor asked for (0: as asked), to see a
    // processor cope with a host that gives less.
    void forceBlockSize (uint32 size) { forcedBlockSize = size; }

    tresult PLUGIN_API openQueue (Steinberg::Vst::IAudioProcessor* processor, uint32 blockSize,
                                  uint32 numBlocks, uint32 alignment,
                                  Steinberg::Vst::DataExchangeUserContextID userContextID,
                                  Steinberg::Vst::DataExchangeQueueID* outID) SMTG_OVERRIDE;
    tresult PLUGIN_API closeQueue (Steinberg::Vst::DataExchangeQueueID queueID) SMTG_OVERRIDE;
    tresult PLUGIN_API lockBlock (Steinberg::Vst::DataExchangeQueueID queueId,
                                  Steinberg::Vst::DataExchangeBlock* block) SMTG_OVERRIDE;
    tresult PLUGIN_API freeBlock (Steinberg::Vst::DataExchangeQueueID queueId,
                                  Steinberg::Vst::DataExchangeBlockID blockID,
                                  Steinberg::TBool sendToController) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    struct Queue;
    uint32 dispatchLocked (Queue& queue, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Queue>> queues;
    std::vector<std::pair<Steinberg::Vst::IAudioProcessor*, Steinberg::Vst::IDataExchangeReceiver*>>
        receivers;
    std::vector<DeliveredBlock> deliveredBlocks;
    uint32 forcedBlockSize{0};
};

// IHostApplication with message allocation (the SDK's host classes) and, when asked for, the
// host data-exchange queue; without it, plug-ins fall back to messages.
class HostContext : public Steinberg::Vst::HostApplication
{
public:
    explicit HostContext (bool offerDataExchange = false);

    HostDataExchange& dataExchange() { return exchange; }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;

private:
    bool withDataExchange;
    HostDataExchange exchange;
};

//------------------------------------------------------------------------ component handler

struct EditRecord
{
    enum Kind
    {
        kBegin,
        kPerform,
        kEnd
    };
    Kind kind;
    Steinberg::Vst::ParamID id;
    double value; // perform only
};

// Records the controller's edits and restart requests, from whichever thread they come.
class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    std::vector<EditRecord> edits() const;
    std::vector<int32> restarts() const;
    void clear();

    tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id,
                                    Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    tresult PLUGIN_API restartComponent (int32 flags) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    mutable std::mutex mutex;
    std::vector<EditRecord> editLog;
    std::vector<int32> restartLog;
};

//------------------------------------------------------------------------ connection

// A message that passed between the components: its id and, when present, the float
// attribute "Value".
struct MessageRecord
{
    std::string id;
    bool hasValue{false};
    double value{0.0};
};

// The host's connection point between the two components, as DAWs place one: forwards each
// message at once, on the sender's thread, and records it.
class ConnectionProxy : public Steinberg::Vst::IConnectionPoint
{
public:
    explicit ConnectionProxy (Steinberg::Vst::IConnectionPoint* source);
    virtual ~ConnectionProxy();

    // Connects source to destination through this proxy.
    tresult connectTo (Steinberg::Vst::IConnectionPoint* destination);
    void disconnectBoth();
    std::vector<MessageRecord> messages() const;
    void clearMessages();

    tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
    tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
    tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    Steinberg::Vst::IConnectionPoint* source;
    Steinberg::Vst::IConnectionPoint* destination{nullptr};
    mutable std::mutex mutex;
    std::vector<MessageRecord> log;
};

//------------------------------------------------------------------------ plug provider

// The processor class of a factory (the first "Audio Module Class") and the controller it
// names, created, initialized with the host context, given the component handler and connected
// through two ConnectionProxy objects. Torn down in the reverse order.
class PlugProvider
{
public:
    PlugProvider (Module& module, HostContext& host);
    ~PlugProvider();
    PlugProvider (const PlugProvider&) = delete;
    PlugProvider& operator= (const PlugProvider&) = delete;

    // False with a one-line reason when a step fails.
    bool ok() const { return errorText.empty(); }
    const std::string& error() const { return errorText; }

    Steinberg::Vst::IComponent* component() const { return comp; }
    Steinberg::Vst::IAudioProcessor* processor() const { return proc; }
    Steinberg::Vst::IEditController* controller() const { return ctrl; }
    ComponentHandler& handler() { return componentHandler; }
    HostContext& host() { return hostContext; }

    // Messages the processor sent to the controller, and back.
    ConnectionProxy& toController() { return *processorSide; }

    void disconnect();
    bool connect();
    bool connected() const { return isConnected; }

    // State through memory streams; the controller learns a loaded state as hosts tell it.
    std::vector<uint8_t> getState();
    tresult setState (const std::vector<uint8_t>& bytes);

private:
    HostContext& hostContext;
    ComponentHandler componentHandler;
    Steinberg::Vst::IComponent* comp{nullptr};
    Steinberg::Vst::IAudioProcessor* proc{nullptr};
    Steinberg::Vst::IEditController* ctrl{nullptr};
    std::unique_ptr<ConnectionProxy> processorSide;
    std::unique_ptr<ConnectionProxy> controllerSide;
    bool isConnected{false};
    bool componentInitialized{false};
    bool controllerInitialized{false};
    std::string errorText;
};

//------------------------------------------------------------------------ processing

// Parameter changes of one block: a queue per tag, points with sample offsets in any order of
// tags, kept in the order added within a tag.
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    void add (Steinberg::Vst::ParamID id, int32 sampleOffset, double value);
    void clear();

    int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API
    addParameterData (const Steinberg::Vst::ParamID& id, int32& index) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        explicit Queue (Steinberg::Vst::ParamID id) : paramId (id) {}
        // Owned and deleted as a Queue; the interface itself has no virtual destructor.
        virtual ~Queue() = default;
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return paramId; }
        int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset,
                                     Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
        tresult PLUGIN_API addPoint (int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                     int32& index) SMTG_OVERRIDE;
        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
        uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
        uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

    private:
        Steinberg::Vst::ParamID paramId;
        std::vector<std::pair<int32, double>> points;
    };
    std::vector<std::unique_ptr<Queue>> queues;
    int32 used{0};
};

// Channel counts of the three buses; a side chain of 0 passes one input bus only.
struct BusLayout
{
    int32 inputChannels{2};
    int32 sideChainChannels{0};
    int32 outputChannels{2};
};

// A host that hands the processor the controller's edits as some hosts do: for each parameter
// edited since the previous block, only its last value, at the block's start.
class LastValueFeed
{
public:
    struct Change
    {
        Steinberg::Vst::ParamID id;
        double value;
    };
    explicit LastValueFeed (ComponentHandler& handler) : edits (handler) {}
    // Adds the changes to the block's parameter changes and answers them, in the order the
    // parameters were first edited.
    std::vector<Change> feed (ParameterChanges& changes);

private:
    ComponentHandler& edits;
    std::size_t seen{0};
};

// One processing run: set-up, activation, and process calls on buffers the session owns, with
// a process context whose project time advances by each block.
class ProcessSession
{
public:
    ProcessSession (PlugProvider& plug, double sampleRate, int32 maxBlockSize,
                    BusLayout layout = {});
    ~ProcessSession();

    // setBusArrangements, setupProcessing, the side-chain bus when the layout has one,
    // setActive and setProcessing; the first failing result.
    tresult start();
    void stop();
    bool running() const { return isRunning; }

    float* in (int32 channel) { return inputs[channel].data(); }
    float* side (int32 channel) { return sideChains[channel].data(); }
    float* out (int32 channel) { return outputs[channel].data(); }
    ParameterChanges& inputChanges() { return changes; }
    // What the processor reported in the last block.
    ParameterChanges& outputChanges() { return reported; }
    Steinberg::Vst::ProcessContext& context() { return processContext; }
    double sampleRate() const { return rate; }
    int32 maxBlockSize() const { return maxBlock; }

    // One process call of numSamples (at most maxBlockSize); clears the parameter changes
    // afterwards and advances the project time.
    tresult run (int32 numSamples);
    // The same in two steps, for tests that change the ProcessData in between to send a
    // block a well-behaved host would not.
    Steinberg::Vst::ProcessData& prepare (int32 numSamples);
    tresult process();

private:
    PlugProvider& plug;
    double rate;
    int32 maxBlock;
    BusLayout busLayout;
    bool isRunning{false};
    std::vector<std::vector<float>> inputs, sideChains, outputs;
    std::vector<float*> inputPointers, sideChainPointers, outputPointers;
    Steinberg::Vst::AudioBusBuffers inputBuses[2];
    Steinberg::Vst::AudioBusBuffers outputBus;
    ParameterChanges changes;
    ParameterChanges reported;
    Steinberg::Vst::ProcessContext processContext{};
    Steinberg::Vst::ProcessData processData;
};

} // namespace TestHost
