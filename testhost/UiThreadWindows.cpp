// The idle UI thread on Windows: the thread's message queue, as a host's message loop runs it.
#include "UiThread.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace TestHost
{

std::unique_ptr<HostContext> makeUiThreadHostContext()
{
    return std::make_unique<HostContext>();
}

void pumpUiThread (HostContext&, std::chrono::milliseconds wait)
{
    MsgWaitForMultipleObjects (0, nullptr, FALSE, static_cast<DWORD> (wait.count()), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

} // namespace TestHost
