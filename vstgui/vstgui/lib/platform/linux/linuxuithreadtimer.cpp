// The UI-thread timer on Linux: a timer of the run loop that the host context offers. Hosts
// that offer a run loop only on an editor's plug frame give none here.
#include "../uithreadtimer.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <new>

// Debian's SDK subset declares the run-loop interfaces without defining their ids; the module
// defines them here, for this file and for the editor's window.
namespace Steinberg
{
DEF_CLASS_IID (Linux::IRunLoop)
DEF_CLASS_IID (Linux::ITimerHandler)
} // namespace Steinberg

namespace VSTGUI
{

using namespace Steinberg;

namespace
{

// What the run loop holds and calls. The host may keep its reference longer than the timer
// lives: detach cuts the tie first.
class TimerHandler final : public FObject, public Linux::ITimerHandler
{
public:
    TimerHandler (UIThreadTimer::Callback c, void* x) : callback (c), context (x) {}

    void detach() { attached.store (false, std::memory_order_release); }

    void PLUGIN_API onTimer() override
    {
        if (attached.load (std::memory_order_acquire))
            callback (context);
    }

    OBJ_METHODS (TimerHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE (Linux::ITimerHandler)
    END_DEFINE_INTERFACES (FObject)
    REFCOUNT_METHODS (FObject)

private:
    ~TimerHandler() override = default;

    UIThreadTimer::Callback callback;
    void* context;
    std::atomic<bool> attached{true};
};

class RunLoopTimer final : public UIThreadTimer
{
public:
    RunLoopTimer (Linux::IRunLoop* loop, TimerHandler* h) : runLoop (loop), handler (h) {}
    ~RunLoopTimer() override
    {
        runLoop->unregisterTimer (handler);
        handler->detach();
        handler->release();
    }

private:
    // Held as the host context answered it; the loop is not asked for its interface again.
    IPtr<Linux::IRunLoop> runLoop;
    TimerHandler* handler;
};

} // namespace

std::unique_ptr<UIThreadTimer> UIThreadTimer::start (FUnknown* hostContext, uint32_t intervalMs,
                                                     Callback callback, void* context)
{
    if (!hostContext || !callback)
        return nullptr;
    FUnknownPtr<Linux::IRunLoop> runLoop (hostContext);
    if (!runLoop)
        return nullptr;
    auto* handler = new (std::nothrow) TimerHandler (callback, context);
    if (!handler)
        return nullptr;
    if (runLoop->registerTimer (handler, intervalMs) != kResultOk)
    {
        handler->release();
        return nullptr;
    }
    auto* timer = new (std::nothrow) RunLoopTimer (runLoop, handler);
    if (!timer)
    {
        runLoop->unregisterTimer (handler);
        handler->release();
        return nullptr;
    }
    return std::unique_ptr<UIThreadTimer> (timer);
}

} // namespace VSTGUI
