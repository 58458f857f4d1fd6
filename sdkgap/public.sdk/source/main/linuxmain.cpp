// Stand-in for linuxmain.cpp: ModuleEntry and ModuleExit around InitModule; leaves out nothing.
#include "pluginterfaces/base/fplatform.h"

#include <mutex>

// Defined by the plug-in: module-wide set-up and tear-down.
bool InitModule();
bool DeinitModule();

// The dlopen handle the host passed in; views use it to find the bundle.
void* moduleHandle = nullptr;

namespace
{
std::mutex entryMutex;
int moduleCounter = 0;
} // namespace

extern "C"
{

    SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle)
    {
        std::lock_guard<std::mutex> lock (entryMutex);
        if (++moduleCounter == 1)
        {
            moduleHandle = sharedLibraryHandle;
            if (!InitModule())
            {
                moduleCounter = 0;
                moduleHandle = nullptr;
                return false;
            }
        }
        return true;
    }

    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        std::lock_guard<std::mutex> lock (entryMutex);
        if (moduleCounter == 0)
            return false;
        if (--moduleCounter == 0)
        {
            DeinitModule();
            moduleHandle = nullptr;
        }
        return true;
    }

} // extern "C"
