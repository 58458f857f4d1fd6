// Creating, initializing, connecting and tearing down the two components, as a DAW does.
#include "TestHost.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstring>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Builds the components in the order a host does, and any failing step sets errorText and returns
// at once. The destructor then releases whatever was made so far. componentInitialized and
// controllerInitialized record which objects got initialize, so only those are terminated later.
PlugProvider::PlugProvider (Module& module, HostContext& host) : hostContext (host)
{
    IPluginFactory* factory = module.factory();
    // The same host context goes to the factory and to both initialize calls.
    FUnknown* context = static_cast<IHostApplication*> (&hostContext);
    if (auto factory3 = FUnknownPtr<IPluginFactory3> (factory))
        factory3->setHostContext (context);

    TUID processorClass{};
    bool found = false;
    // The first class whose category is the audio effect class wins; later entries of that
    // category are never looked at.
    for (const ClassInfo& entry : listClasses (factory))
        if (std::strcmp (entry.info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (processorClass, entry.info.cid, sizeof (TUID));
            found = true;
            break;
        }
    if (!found)
    {
        errorText = "the factory lists no audio processor class";
        return;
    }
    if (factory->createInstance (processorClass, IComponent::iid,
                                 reinterpret_cast<void**> (&comp)) != kResultOk ||
        !comp)
    {
        // Reset so the destructor releases nothing when creation failed or handed back null.
        comp = nullptr;
        errorText = "the processor class could not be created";
        return;
    }
    if (comp->initialize (context) != kResultOk)
    {
        errorText = "the processor did not initialize";
        return;
    }
    componentInitialized = true;
    // A second interface on the same object, held in proc and released on its own in the
    // destructor.
    if (comp->queryInterface (IAudioProcessor::iid, reinterpret_cast<void**> (&proc)) != kResultOk)
    {
        proc = nullptr;
        errorText = "the processor has no IAudioProcessor";
        return;
    }

    TUID controllerClass{};
    if (comp->getControllerClassId (controllerClass) != kResultOk ||
        factory->createInstance (controllerClass, IEditController::iid,
                                 reinterpret_cast<void**> (&ctrl)) != kResultOk ||
        !ctrl)
    {
        ctrl = nullptr;
        errorText = "the controller class could not be created";
        return;
    }
    if (ctrl->initialize (context) != kResultOk)
    {
        errorText = "the controller did not initialize";
        return;
    }
    controllerInitialized = true;
    // The handler is set before connect, so the controller already has it when the processor first
    // speaks to it.
    ctrl->setComponentHandler (&componentHandler);
    if (!connect())
    {
        errorText = "the components could not be connected";
        return;
    }
    // Hosts hand the controller the processor's state once both exist.
    MemoryStream stream;
    // getState writes at the stream's position and leaves it at the end, so the stream is rewound
    // before the controller reads it.
    if (comp->getState (&stream) == kResultOk)
    {
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        ctrl->setComponentState (&stream);
    }
}

// Undoes the constructor in reverse: the connection first, then the controller, then the
// processor. The handler is cleared before terminate, and objects that never initialized are
// released without terminate.
PlugProvider::~PlugProvider()
{
    disconnect();
    if (ctrl)
    {
        ctrl->setComponentHandler (nullptr);
        if (controllerInitialized)
            ctrl->terminate();
        ctrl->release();
    }
    if (proc)
        proc->release();
    if (comp)
    {
        if (componentInitialized)
            comp->terminate();
        comp->release();
    }
}

// Calling it again after success does nothing. isConnected is set even when a connectTo fails, so
// disconnect still undoes the half that did succeed.
bool PlugProvider::connect()
{
    if (isConnected)
        return true;
    FUnknownPtr<IConnectionPoint> componentPoint (comp);
    FUnknownPtr<IConnectionPoint> controllerPoint (ctrl);
    if (!componentPoint || !controllerPoint)
        return false;
    FUnknownPtr<IDataExchangeReceiver> receiver (ctrl);
    hostContext.dataExchange().setReceiver (proc, receiver);

    // Each proxy wraps one side's connection point and is connected to the other side's point.
    processorSide = std::make_unique<ConnectionProxy> (componentPoint);
    controllerSide = std::make_unique<ConnectionProxy> (controllerPoint);
    // The controller first, so a processor that speaks on connect finds its peer listening.
    bool ok = controllerSide->connectTo (componentPoint) == kResultOk;
    // The call comes before "&& ok", so the processor side is connected even when the controller
    // side failed.
    ok = processorSide->connectTo (controllerPoint) == kResultOk && ok;
    isConnected = true;
    return ok;
}

void PlugProvider::disconnect()
{
    if (!isConnected)
        return;
    if (processorSide)
        processorSide->disconnectBoth();
    if (controllerSide)
        controllerSide->disconnectBoth();
    isConnected = false;
}

// A missing component and a failing getState both answer an empty vector, which looks the same as
// an empty state.
std::vector<uint8_t> PlugProvider::getState()
{
    MemoryStream stream;
    if (!comp || comp->getState (&stream) != kResultOk)
        return {};
    auto* data = reinterpret_cast<const uint8_t*> (stream.getData());
    return std::vector<uint8_t> (data, data + stream.getSize());
}

tresult PlugProvider::setState (const std::vector<uint8_t>& bytes)
{
    if (!comp)
        return kResultFalse;
    // MemoryStream wraps a mutable buffer, so the const input is copied first.
    std::vector<uint8_t> copy (bytes);
    MemoryStream stream (copy.data(), static_cast<TSize> (copy.size()));
    tresult result = comp->setState (&stream);
    if (result == kResultOk && ctrl)
    {
        // A fresh stream over the same bytes, because setState has moved the first one's position.
        MemoryStream again (copy.data(), static_cast<TSize> (copy.size()));
        ctrl->setComponentState (&again);
    }
    return result;
}

} // namespace TestHost
