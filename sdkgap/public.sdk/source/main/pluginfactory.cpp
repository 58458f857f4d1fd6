// Stand-in for pluginfactory.cpp: CPluginFactory's behaviour; no registration of wide records.
#include "public.sdk/source/main/pluginfactory.h"

#include <cstring>
#include <new>

Steinberg::IPluginFactory* gPluginFactory = nullptr;

namespace Steinberg
{

namespace
{

// Widens an 8-bit field into a UTF-16 one of the same count, always terminated.
template <size_t N, size_t M> void widen (char16 (&to)[N], const char8 (&from)[M])
{
    static_assert (N == M);
    size_t i = 0;
    // Copies up to the first NUL and stops one short of the end, so the last slot is always 0.
    // Each byte is taken as unsigned and becomes the code unit of the same value, so 0xE9 becomes
    // U+00E9. An unterminated char8[4] holding abcd gives a, b, c, 0.
    for (; i + 1 < N && from[i] != 0; ++i)
        to[i] = static_cast<char16> (static_cast<unsigned char> (from[i]));
    for (; i < N; ++i)
        to[i] = 0;
}

} // namespace

CPluginFactory::CPluginFactory (const PFactoryInfo& info) : factoryInfo (info) {}

CPluginFactory::~CPluginFactory()
{
    // The global is cleared only when it points at this factory, so destroying any other instance
    // leaves the published one in place.
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass (const PClassInfo2* info, InstanceCreateFunc createFunc,
                                    void* context)
{
    if (!info || !createFunc)
        return false;
    try
    {
        // The record is copied, so the caller's record may be temporary. A failed grow returns
        // false instead of throwing.
        classes.push_back ({*info, createFunc, context});
    }
    catch (...)
    {
        return false;
    }
    return true;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt (int32 index) const
{
    if (index < 0 || index >= static_cast<int32> (classes.size()))
        return nullptr;
    // The pointer points into the vector and is valid only until the next registerClass.
    return &classes[static_cast<size_t> (index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32> (classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt (index);
    if (!entry || !info)
        return kInvalidArgument;
    *info = PClassInfo();
    // Only the fields that PClassInfo shares with PClassInfo2 are copied, over a zeroed record.
    std::memcpy (info->cid, entry->info.cid, sizeof (TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy (info->category, entry->info.category, sizeof (info->category));
    std::memcpy (info->name, entry->info.name, sizeof (info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt (index);
    if (!entry || !info)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt (index);
    if (!entry || !info)
        return kInvalidArgument;
    const PClassInfo2& from = entry->info;
    *info = PClassInfoW();
    std::memcpy (info->cid, from.cid, sizeof (TUID));
    info->cardinality = from.cardinality;
    // Category and subcategories stay 8-bit. Only name, vendor, version and SDK version are
    // widened.
    std::memcpy (info->category, from.category, sizeof (info->category));
    widen (info->name, from.name);
    info->classFlags = from.classFlags;
    std::memcpy (info->subCategories, from.subCategories, sizeof (info->subCategories));
    widen (info->vendor, from.vendor);
    widen (info->version, from.version);
    widen (info->sdkVersion, from.sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // obj was cleared as soon as it was known to be valid, so every later failure leaves the
    // caller a null pointer.
    if (!cid || !interfaceId)
        return kInvalidArgument;

    for (const auto& entry : classes)
    {
        // The first registered class with an equal TUID is the one created.
        if (std::memcmp (entry.info.cid, cid, sizeof (TUID)) != 0)
            continue;
        // No exception may reach the host: a failed construction is a failed creation.
        FUnknown* instance = nullptr;
        try
        {
            instance = entry.createFunc (entry.context);
        }
        catch (...)
        {
            instance = nullptr;
        }
        if (!instance)
            return kOutOfMemory;
        // The create function's reference is released whatever the outcome, so on success the
        // caller holds the reference that queryInterface added.
        tresult result = instance->queryInterface (interfaceId, obj);
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        // Any failure of queryInterface is reported as kNoInterface.
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext (FUnknown* /*context*/)
{
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::queryInterface (const TUID interfaceId, void** obj)
{
    // FUnknown's id is answered with the IPluginFactory base.
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // left is this call's own result of the atomic decrement, so two racing releases cannot both
    // see zero, and nothing reads a member after delete.
    uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

} // namespace Steinberg
