// A Linux run loop for the test host (Linux::IRunLoop): timers and descriptor handlers that fire
// from pump () on the thread that calls it, the host's UI thread; and a host context that
// offers it to plug-ins.
#pragma once

#include "TestHost.h"

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <vector>

#if SMTG_OS_LINUX

namespace TestHost
{

class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    RunLoop() = default;
    virtual ~RunLoop();
    RunLoop (const RunLoop&) = delete;
    RunLoop& operator= (const RunLoop&) = delete;

    // Fires every due timer and every handler whose descriptor is readable, waiting up to
    // `wait` for a descriptor. Handlers may register and unregister from inside.
    void pump (std::chrono::milliseconds wait = std::chrono::milliseconds (0));
    // Pumps until `duration` has passed.
    void runFor (std::chrono::milliseconds duration);
    // Fires every timer at once, due or not: the UI thread's next turn without the wait.
    void fireTimers();
    size_t timerCount() const { return timers.size(); }
    size_t handlerCount() const { return handlers.size(); }

    tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                             Steinberg::Linux::FileDescriptor fd) SMTG_OVERRIDE;
    tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler)
        SMTG_OVERRIDE;
    tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                      Steinberg::Linux::TimerInterval milliseconds) SMTG_OVERRIDE;
    tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) SMTG_OVERRIDE;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    // Fires the timers that are due, or all of them.
    void fire (bool all);
    bool hasTimer (Steinberg::Linux::ITimerHandler* handler) const;
    bool hasHandler (Steinberg::Linux::IEventHandler* handler, int fd) const;

    std::vector<Timer> timers;
    std::vector<Handler> handlers;
};

// The host context with a run loop besides messages and, when asked for, data exchange.
class RunLoopHostContext : public HostContext
{
public:
    explicit RunLoopHostContext (bool offerDataExchange = false) : HostContext (offerDataExchange)
    {
    }
    RunLoop& runLoop() { return loop; }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;

private:
    RunLoop loop;
};

} // namespace TestHost

#endif
