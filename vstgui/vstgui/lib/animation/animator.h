// Stand-in for VSTGUI's animator, reduced to what the editor animates: a view's opacity over time.
#pragma once

#include "../vstguifwd.h"
#include <functional>
#include <vector>

namespace VSTGUI
{
namespace Animation
{

class Animator
{
public:
    using Done = std::function<void (CView*)>;

    // Fades the view's opacity from its current value to target, linearly, over durationMs.
    // A new fade of the same view replaces the old one, which ends where it stood.
    void addAlphaFade (CView* view, float target, uint32 durationMs, uint64_t now, Done done = {});
    void removeAnimations (CView* view, bool runDone = true);
    // Steps every animation to time now; finished ones call their done callback.
    void update (uint64_t now);
    // Finishes every animation at once.
    void finishAll();
    bool empty() const { return items.empty(); }

private:
    struct Item
    {
        CView* view;
        float from;
        float to;
        uint64_t start;
        uint32 duration;
        Done done;
    };
    std::vector<Item> items;
};

} // namespace Animation
} // namespace VSTGUI
