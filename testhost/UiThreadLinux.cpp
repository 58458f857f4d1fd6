// The idle UI thread on Linux: the host context's run loop.
#include "RunLoop.h"
#include "UiThread.h"

namespace TestHost
{

std::unique_ptr<HostContext> makeUiThreadHostContext()
{
    return std::make_unique<RunLoopHostContext>();
}

void pumpUiThread (HostContext& host, std::chrono::milliseconds wait)
{
    if (auto* withLoop = dynamic_cast<RunLoopHostContext*> (&host))
        withLoop->runLoop().pump (wait);
}

} // namespace TestHost
