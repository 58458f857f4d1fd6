// The test host's Linux run loop.
#include "RunLoop.h"

#if SMTG_OS_LINUX

#include <algorithm>
#include <poll.h>
#include <thread>

namespace Steinberg
{
// Debian's SDK subset declares the run-loop interfaces without defining their ids.
DEF_CLASS_IID (Linux::IRunLoop)
DEF_CLASS_IID (Linux::ITimerHandler)
DEF_CLASS_IID (Linux::IEventHandler)
} // namespace Steinberg

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Linux;

// Each registered timer and handler entry holds one reference, taken at registration. The
// destructor drops each one still held.
RunLoop::~RunLoop()
{
    for (auto& timer : timers)
        timer.handler->release();
    for (auto& entry : handlers)
        entry.handler->release();
}

bool RunLoop::hasTimer (ITimerHandler* handler) const
{
    return std::any_of (timers.begin(), timers.end(),
                        [&] (const Timer& t) { return t.handler == handler; });
}

bool RunLoop::hasHandler (IEventHandler* handler, int fd) const
{
    return std::any_of (handlers.begin(), handlers.end(),
                        [&] (const Handler& h) { return h.handler == handler && h.fd == fd; });
}

// A null handler or a negative descriptor is rejected. The same handler with the same descriptor
// is refused without taking a second reference. One handler may still watch several descriptors,
// one entry each.
tresult PLUGIN_API RunLoop::registerEventHandler (IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    if (hasHandler (handler, fd))
        return kResultFalse;
    handler->addRef();
    handlers.push_back ({handler, fd});
    return kResultOk;
}

// Removes every entry of the handler, whatever its descriptor, and releases one reference per
// entry. Answers kResultFalse only when nothing matched.
tresult PLUGIN_API RunLoop::unregisterEventHandler (IEventHandler* handler)
{
    bool found = false;
    for (auto it = handlers.begin(); it != handlers.end();)
    {
        if (it->handler == handler)
        {
            it->handler->release();
            it = handlers.erase (it);
            found = true;
        }
        else
            ++it;
    }
    return found ? kResultOk : kResultFalse;
}

// A zero interval would make the timer due on every pump, so it is rejected. A handler holds at
// most one timer. Its first firing comes one interval after registration.
tresult PLUGIN_API RunLoop::registerTimer (ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    if (hasTimer (handler))
        return kResultFalse;
    handler->addRef();
    auto interval = std::chrono::milliseconds (milliseconds);
    timers.push_back ({handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer (ITimerHandler* handler)
{
    auto it = std::find_if (timers.begin(), timers.end(),
                            [&] (const Timer& t) { return t.handler == handler; });
    if (it == timers.end())
        return kResultFalse;
    it->handler->release();
    timers.erase (it);
    return kResultOk;
}

// With no descriptors, the loop sleeps instead of polling, so `wait` still paces callers such as
// runFor. Timers are checked after the descriptors on every call.
void RunLoop::pump (std::chrono::milliseconds wait)
{
    // Descriptors first, from a copy: a handler may change the list.
    auto pending = handlers;
    if (!pending.empty())
    {
        std::vector<pollfd> fds;
        for (const auto& entry : pending)
            fds.push_back ({entry.fd, POLLIN, 0});
        if (::poll (fds.data(), fds.size(), static_cast<int> (wait.count())) > 0)
        {
            // Hangup and error wake a handler as well as readable input. The hasHandler check
            // skips a pair that an earlier handler in this pass unregistered.
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) &&
                    hasHandler (pending[i].handler, pending[i].fd))
                    pending[i].handler->onFDIsSet (pending[i].fd);
        }
    }
    else if (wait.count() > 0)
        std::this_thread::sleep_for (wait);

    fire (false);
}

void RunLoop::fireTimers()
{
    fire (true);
}

// Due timers are collected first and called afterwards, because onTimer may register or unregister
// and so change `timers`. The next due time counts from now, not from the missed one. For example,
// a 10 ms timer pumped 35 ms late fires once, not three times, and is next due 10 ms later.
void RunLoop::fire (bool all)
{
    const auto now = Clock::now();
    std::vector<ITimerHandler*> due;
    for (auto& timer : timers)
    {
        if (all || timer.due <= now)
        {
            due.push_back (timer.handler);
            timer.due = now + timer.interval;
        }
    }
    for (auto* handler : due)
        if (hasTimer (handler)) // not unregistered by an earlier one
            handler->onTimer();
}

// The 1 ms waits keep timers within about a millisecond of their due time.
void RunLoop::runFor (std::chrono::milliseconds duration)
{
    auto end = Clock::now() + duration;
    while (Clock::now() < end)
        pump (std::chrono::milliseconds (1));
}

// Only FUnknown and IRunLoop answer, both with this object, whose addRef and release count
// nothing.
tresult PLUGIN_API RunLoop::queryInterface (const TUID queried, void** obj)
{
    QUERY_INTERFACE (queried, obj, FUnknown::iid, IRunLoop)
    QUERY_INTERFACE (queried, obj, IRunLoop::iid, IRunLoop)
    *obj = nullptr;
    return kNoInterface;
}

// IRunLoop is answered with the owned loop. Every other interface goes to HostContext, which
// covers messages and data exchange.
tresult PLUGIN_API RunLoopHostContext::queryInterface (const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, IRunLoop::iid))
    {
        *obj = static_cast<IRunLoop*> (&loop);
        return kResultOk;
    }
    return HostContext::queryInterface (queried, obj);
}

} // namespace TestHost

#endif
