// Timers live in their frame's list and fire from its idle.
#include "cvstguitimer.h"
#include "cframe.h"

namespace VSTGUI
{

CVSTGUITimer::CVSTGUITimer (CFrame* f, uint32 intervalMs, Callback cb)
    : frame (f), interval (intervalMs), callback (std::move (cb))
{
}

CVSTGUITimer::~CVSTGUITimer()
{
    stop();
}

void CVSTGUITimer::start()
{
    if (!frame)
        return;
    due = frame->getTicks() + interval;
    if (!running)
        frame->addTimer (this);
    running = true;
}

void CVSTGUITimer::stop()
{
    if (running && frame)
        frame->removeTimer (this);
    running = false;
}

} // namespace VSTGUI
