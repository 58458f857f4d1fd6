// A timer on the thread that starts it, without a window of the plug-in's own: the edit
// controller's UI-thread time while no editor is open. Each platform has its own body: a timer
// of the host's run loop on Linux (linux/), a thread timer on the thread's message queue on
// Windows (win32/).
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{

class UIThreadTimer
{
public:
    using Callback = void (*) (void* context);

    // Calls `callback` with `context` about every `intervalMs` on the calling thread, for as long
    // as the timer lives. `hostContext` is what the host gave the plug-in at initialize. Null
    // where the thread gets no timer: on Linux when the host context offers no run loop (the
    // timer then needs a window's run loop, which only an open editor has), or when the system
    // or the host refuses one.
    static std::unique_ptr<UIThreadTimer>
    start (Steinberg::FUnknown* hostContext, uint32_t intervalMs, Callback callback, void* context);

    // Stops the timer. On the thread that started it, the callback never runs again once this
    // returns, even where the host still holds on to what it was given. On another thread (a host
    // that ends the plug-in off its UI thread) a tick already running may finish; no later tick
    // calls the callback.
    virtual ~UIThreadTimer() = default;

protected:
    UIThreadTimer() = default;
    UIThreadTimer (const UIThreadTimer&) = delete;
    UIThreadTimer& operator= (const UIThreadTimer&) = delete;
};

} // namespace VSTGUI
