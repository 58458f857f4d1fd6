// Stand-in for pluginfactory.h: CPluginFactory, gPluginFactory; no macros, no wide registration.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <vector>

namespace Steinberg
{

// Creates one instance of a registered class; the context is the one given at registration.
using InstanceCreateFunc = FUnknown* (*)(void* context);

// The module's class factory: it describes the maker, lists the registered classes in
// registration order, in 8-bit and in UTF-16 form, and creates their instances.
class CPluginFactory : public IPluginFactory3
{
public:
    explicit CPluginFactory (const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // Adds a class; false when the list cannot grow.
    bool registerClass (const PClassInfo2* info, InstanceCreateFunc createFunc,
                        void* context = nullptr);

    // IPluginFactory
    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId,
                                       void** obj) SMTG_OVERRIDE;
    // IPluginFactory2
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    // IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    // Accepted and not kept: nothing here uses it, and one factory serves every host in the
    // process, so a kept context would be the last caller's, which may be gone before us.
    tresult PLUGIN_API setHostContext (FUnknown* context) SMTG_OVERRIDE;

    // FUnknown
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        InstanceCreateFunc createFunc;
        void* context;
    };
    const ClassEntry* entryAt (int32 index) const;

    std::atomic<uint32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
};

} // namespace Steinberg

// The factory that GetPluginFactory hands out; cleared when that factory is destroyed, so a
// later call never returns freed memory.
extern Steinberg::IPluginFactory* gPluginFactory;
