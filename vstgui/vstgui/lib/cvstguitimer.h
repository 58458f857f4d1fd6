// Stand-in for VSTGUI's timer: a callback fired by its frame's idle, never by a thread.
#pragma once

#include "vstguifwd.h"
#include <functional>

namespace VSTGUI
{

class CVSTGUITimer
{
public:
    using Callback = std::function<void (CVSTGUITimer*)>;
    CVSTGUITimer (CFrame* frame, uint32 intervalMs, Callback callback);
    ~CVSTGUITimer();
    CVSTGUITimer (const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator= (const CVSTGUITimer&) = delete;

    void start();
    void stop();
    bool isRunning() const { return running; }
    void setInterval (uint32 ms) { interval = ms; }

private:
    friend class CFrame;
    CFrame* frame;
    uint32 interval;
    Callback callback;
    uint64_t due{0};
    bool running{false};
};

} // namespace VSTGUI
