// Stand-in for dllmain.cpp: DllMain, InitDll and ExitDll around InitModule; leaves out nothing.
#include "pluginterfaces/base/fplatform.h"

#include <windows.h>

#include <mutex>

// Defined by the plug-in: module-wide set-up and tear-down.
bool InitModule();
bool DeinitModule();

// The module's instance handle; views use it to find the bundle and the PNG resources.
HINSTANCE ghInst = nullptr;
void* moduleHandle = nullptr;

namespace
{
std::mutex entryMutex;
int moduleCounter = 0;
} // namespace

extern "C"
{

    SMTG_EXPORT_SYMBOL bool InitDll()
    {
        std::lock_guard<std::mutex> lock (entryMutex);
        if (++moduleCounter == 1 && !InitModule())
        {
            moduleCounter = 0;
            return false;
        }
        return true;
    }

    SMTG_EXPORT_SYMBOL bool ExitDll()
    {
        std::lock_guard<std::mutex> lock (entryMutex);
        if (moduleCounter == 0)
            return false;
        if (--moduleCounter == 0)
            DeinitModule();
        return true;
    }

    BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
    {
        if (reason == DLL_PROCESS_ATTACH)
        {
            ghInst = instance;
            moduleHandle = instance;
        }
        return TRUE;
    }

} // extern "C"
