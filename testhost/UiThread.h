// The UI thread of a host without an open editor: between its calls into the plug-in it only
// does its own idle work. On Linux that is serving the run loop its host context offers; on
// Windows, pumping the thread's message queue.
#pragma once

#include "TestHost.h"

#include <chrono>
#include <memory>

namespace TestHost
{

// A host context as such a host offers it (on Linux with a run loop).
std::unique_ptr<HostContext> makeUiThreadHostContext();

// One turn of the UI thread's idle work for a host context made above: what is due now, after
// waiting up to `wait` for something to do.
void pumpUiThread (HostContext& host, std::chrono::milliseconds wait);

} // namespace TestHost
