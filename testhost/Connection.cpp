// The host's component handler and connection proxy, both recording what passes.
#include "TestHost.h"

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<EditRecord> ComponentHandler::edits() const
{
    // Returns a copy taken under the lock, so a caller can read the log while plug-in threads keep
    // appending to it.
    std::lock_guard<std::mutex> lock (mutex);
    return editLog;
}

std::vector<int32> ComponentHandler::restarts() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return restartLog;
}

void ComponentHandler::clear()
{
    std::lock_guard<std::mutex> lock (mutex);
    editLog.clear();
    restartLog.clear();
}

tresult PLUGIN_API ComponentHandler::beginEdit (ParamID id)
{
    std::lock_guard<std::mutex> lock (mutex);
    // Edits are logged in call order. Begin and end records carry the value 0.0, so only perform
    // records hold a real value.
    editLog.push_back ({EditRecord::kBegin, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (ParamID id, ParamValue valueNormalized)
{
    std::lock_guard<std::mutex> lock (mutex);
    editLog.push_back ({EditRecord::kPerform, id, valueNormalized});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (ParamID id)
{
    std::lock_guard<std::mutex> lock (mutex);
    editLog.push_back ({EditRecord::kEnd, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
    std::lock_guard<std::mutex> lock (mutex);
    // The flags are only recorded; no restart is carried out.
    restartLog.push_back (flags);
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID queried, void** obj)
{
    // FUnknown and IComponentHandler both resolve to the same pointer. Any other interface sets
    // obj to null and returns kNoInterface.
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IComponentHandler)
    QUERY_INTERFACE (queried, obj, IComponentHandler::iid, IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

ConnectionProxy::ConnectionProxy (IConnectionPoint* source_) : source (source_) {}

ConnectionProxy::~ConnectionProxy()
{
    disconnectBoth();
}

tresult ConnectionProxy::connectTo (IConnectionPoint* destination_)
{
    if (!source || !destination_)
        return kInvalidArgument;
    // The destination is set before connect because the component may send messages during
    // connect, and notify forwards only while a destination is set. If connect fails, clearing it
    // makes later messages return kResultFalse.
    destination = destination_;
    tresult result = source->connect (this);
    if (result != kResultOk && result != kResultTrue)
        destination = nullptr;
    return result;
}

void ConnectionProxy::disconnectBoth()
{
    // The destination is cleared before disconnect, so messages sent during disconnect are still
    // logged but no longer forwarded. Nothing happens if the proxy was never connected or the
    // component already disconnected.
    if (source && destination)
    {
        destination = nullptr;
        source->disconnect (this);
    }
}

std::vector<MessageRecord> ConnectionProxy::messages() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return log;
}

void ConnectionProxy::clearMessages()
{
    std::lock_guard<std::mutex> lock (mutex);
    log.clear();
}

tresult PLUGIN_API ConnectionProxy::connect (IConnectionPoint* other)
{
    // Any non-null peer is accepted, and nothing is stored about it.
    return other ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API ConnectionProxy::disconnect (IConnectionPoint* other)
{
    // The component gives up the connection itself (for instance in terminate).
    if (other && other == source)
        destination = nullptr;
    return kResultTrue;
}

tresult PLUGIN_API ConnectionProxy::notify (IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    // Every message is logged, even with no destination. The optional "Value" float is captured
    // only when the attribute exists, and the record is built outside the lock so the lock covers
    // only the push.
    MessageRecord record;
    if (const char* id = message->getMessageID())
        record.id = id;
    if (IAttributeList* attributes = message->getAttributes())
        record.hasValue = attributes->getFloat ("Value", record.value) == kResultTrue;
    {
        std::lock_guard<std::mutex> lock (mutex);
        log.push_back (record);
    }
    return destination ? destination->notify (message) : kResultFalse;
}

tresult PLUGIN_API ConnectionProxy::queryInterface (const TUID queried, void** obj)
{
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IConnectionPoint)
    QUERY_INTERFACE (queried, obj, IConnectionPoint::iid, IConnectionPoint)
    *obj = nullptr;
    return kNoInterface;
}

} // namespace TestHost
