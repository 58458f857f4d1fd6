// Opacity fades stepped by the frame's idle.
#include "animator.h"
#include "../cview.h"

#include <algorithm>

namespace VSTGUI
{
namespace Animation
{

void Animator::addAlphaFade (CView* view, float target, uint32 durationMs, uint64_t now, Done done)
{
    // Any running fade of the view stops where it stood, without its done callback.
    removeAnimations (view, false);
    // A zero duration sets the value and calls done at once, with no item kept; this also keeps
    // update from ever dividing by zero.
    if (durationMs == 0)
    {
        view->setAlphaValue (target);
        if (done)
            done (view);
        return;
    }
    // from is the current opacity, so a fade that replaces another continues from where the first
    // one stopped.
    items.push_back ({view, view->getAlphaValue(), target, now, durationMs, std::move (done)});
}

void Animator::removeAnimations (CView* view, bool runDone)
{
    // Items are moved out first and their callbacks run afterwards, so a callback may add or
    // remove fades without disturbing this loop.
    std::vector<Item> taken;
    for (auto it = items.begin(); it != items.end();)
    {
        if (it->view == view)
        {
            taken.push_back (std::move (*it));
            it = items.erase (it);
        }
        else
            ++it;
    }
    if (!runDone)
        return;
    for (auto& i : taken)
    {
        i.view->setAlphaValue (i.to);
        if (i.done)
            i.done (i.view);
    }
}

void Animator::update (uint64_t now)
{
    std::vector<Item> finished;
    for (auto it = items.begin(); it != items.end();)
    {
        // Times before start give 0. For example, start 1000, duration 200 and now 1050 give t =
        // 0.25, so a fade from 0 to 1 sets 0.25.
        const double t = now <= it->start ? 0. : double (now - it->start) / it->duration;
        if (t >= 1.)
        {
            it->view->setAlphaValue (it->to);
            finished.push_back (std::move (*it));
            it = items.erase (it);
            continue;
        }
        it->view->setAlphaValue (static_cast<float> (it->from + (it->to - it->from) * t));
        ++it;
    }
    // Callbacks run after the list is settled, so a callback can start a new fade of the same
    // view.
    for (auto& i : finished)
        if (i.done)
            i.done (i.view);
}

void Animator::finishAll()
{
    // UINT64_MAX puts t at 1 or more for every item. The loop repeats because done callbacks may
    // add new fades.
    while (!items.empty())
        update (UINT64_MAX);
}

} // namespace Animation
} // namespace VSTGUI
