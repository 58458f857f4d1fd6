// The UI-thread timer on Windows: a thread timer on the calling thread's message queue, which
// the host's message loop dispatches to the timer procedure. Thread timers carry no context of
// their own, so the procedure finds its timer by thread and timer id.
#include "../uithreadtimer.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace VSTGUI
{

namespace
{

struct TimerState
{
    DWORD thread;
    UINT_PTR id;
    UIThreadTimer::Callback callback;
    void* context;
    // Held through each tick; recursive, so that a tick may end its own timer.
    std::recursive_mutex tick;
    bool live = true;
};

// Every running timer of the module, on whichever thread. Looked up briefly: a tick runs
// outside this lock, so one thread's tick never waits for another's.
std::mutex registryLock;
std::vector<std::shared_ptr<TimerState>> registry;

std::shared_ptr<TimerState> findTimer (DWORD thread, UINT_PTR id)
{
    std::lock_guard<std::mutex> lock (registryLock);
    for (const auto& state : registry)
        if (state->thread == thread && state->id == id)
            return state;
    return nullptr;
}

void CALLBACK onTimer (HWND, UINT, UINT_PTR id, DWORD)
{
    auto state = findTimer (GetCurrentThreadId(), id);
    if (!state)
    {
        // Ended on another thread, where the system's timer could not be killed.
        KillTimer (nullptr, id);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock (state->tick);
    if (state->live)
        state->callback (state->context);
}

class ThreadTimer final : public UIThreadTimer
{
public:
    explicit ThreadTimer (std::shared_ptr<TimerState> s) : state (std::move (s)) {}
    ~ThreadTimer() override
    {
        {
            std::lock_guard<std::mutex> lock (registryLock);
            registry.erase (std::remove (registry.begin(), registry.end(), state), registry.end());
        }
        {
            // Waits for a tick running on the timer's thread, unless this is that tick.
            std::lock_guard<std::recursive_mutex> lock (state->tick);
            state->live = false;
        }
        // A thread timer belongs to its thread; elsewhere the procedure ends it at its next tick.
        if (GetCurrentThreadId() == state->thread)
            KillTimer (nullptr, state->id);
    }

private:
    std::shared_ptr<TimerState> state;
};

} // namespace

std::unique_ptr<UIThreadTimer> UIThreadTimer::start (Steinberg::FUnknown*, uint32_t intervalMs,
                                                     Callback callback, void* context)
{
    if (!callback)
        return nullptr;
    std::shared_ptr<TimerState> state;
    try
    {
        state = std::make_shared<TimerState>();
    }
    catch (...)
    {
        return nullptr;
    }
    state->thread = GetCurrentThreadId();
    state->callback = callback;
    state->context = context;
    // Ticks come only from this thread's message loop, so none can come before this returns.
    state->id = SetTimer (nullptr, 0, intervalMs, &onTimer);
    if (state->id == 0)
        return nullptr;
    try
    {
        {
            std::lock_guard<std::mutex> lock (registryLock);
            registry.push_back (state);
        }
        return std::unique_ptr<UIThreadTimer> (new ThreadTimer (state));
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock (registryLock);
        registry.erase (std::remove (registry.begin(), registry.end(), state), registry.end());
        KillTimer (nullptr, state->id);
        return nullptr;
    }
}

} // namespace VSTGUI
