// The class factory: the maker's record and the two classes the module registers, as data.
#include "ClassIds.h"
#include "EffController.h"
#include "EffProcessor.h"
#include "Version.h"

#include "public.sdk/source/main/pluginfactory.h"

#include <new>

using namespace Steinberg;

namespace
{

// Allocates without throwing; a processor that reports itself unusable is released, dropping the
// reference `new` gave it, so the host gets null rather than a broken instance.
FUnknown* createProcessor (void* /*context*/)
{
    auto* processor = new (std::nothrow) Vst::EffProcessor;
    if (processor && !processor->isUsable())
    {
        processor->release();
        return nullptr;
    }
    // Casting through IAudioProcessor picks one base path, so the conversion to FUnknown is
    // unambiguous.
    return processor ? static_cast<Vst::IAudioProcessor*> (processor) : nullptr;
}

FUnknown* createController (void* /*context*/)
{
    auto* controller = new (std::nothrow) MyCompanyName::EffController;
    return controller ? static_cast<Vst::IEditController*> (controller) : nullptr;
}

// One class to register; GetPluginFactory walks kClasses in order and builds a PClassInfo2 from
// each row.
struct ClassRow
{
    const FUID& cid;
    const char8* category;
    const char8* name;
    uint32 flags;
    const char8* subCategories;
    InstanceCreateFunc create;
};

// Processor flags 0, not kDistributable: the meter block carries addresses into the
// processor, so both components must live in one process.
// clang-format off
const ClassRow kClasses[] = {
    {MyCompanyName::kEffProcessorUID,  kVstAudioEffectClass,         KLARVINE_PLUGIN_NAME,     0, KLARVINE_PLUGIN_CATEGORY, createProcessor},
    {MyCompanyName::kEffControllerUID, kVstComponentControllerClass, KLARVINE_CONTROLLER_NAME, 0, "",                       createController},
};
// clang-format on

} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // A later call hands out the same factory, with a reference added for that caller.
    if (gPluginFactory)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    try
    {
        // Static, so the vendor record is built once, on the first call that gets this far.
        static const PFactoryInfo factoryInfo (KLARVINE_VENDOR, KLARVINE_URL, KLARVINE_EMAIL,
                                               PFactoryInfo::kUnicode);
        auto* factory = new (std::nothrow) CPluginFactory (factoryInfo);
        if (!factory)
            return nullptr;
        for (const ClassRow& row : kClasses)
        {
            const PClassInfo2 info (row.cid.toTUID(), PClassInfo::kManyInstances, row.category,
                                    row.name, static_cast<int32> (row.flags), row.subCategories, "",
                                    KLARVINE_VERSION_STR, KLARVINE_SDK_VERSION);
            // One failed registration drops the whole factory; gPluginFactory stays unset, so the
            // next call starts over.
            if (!factory->registerClass (&info, row.create))
            {
                factory->release();
                return nullptr;
            }
        }
        // Published only after every row has registered.
        gPluginFactory = factory;
        return factory;
    }
    catch (...)
    {
        // Any exception from construction or registration becomes a null factory instead of
        // escaping the exported function.
        return nullptr;
    }
}
