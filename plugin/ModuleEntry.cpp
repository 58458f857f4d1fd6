// Module-wide set-up and tear-down, run by the platform entry points (ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows).
#include "ModuleResources.h"

bool InitModule()
{
    // The editor's bitmaps are the module's own files.
    Resource::registerModuleResources();
    return true;
}

bool DeinitModule()
{
    Resource::unregisterModuleResources();
    return true;
}
