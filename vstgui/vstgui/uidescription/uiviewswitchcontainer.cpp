// Template switching with a cross-fade; every template stays built and is only shown or hidden.
#include "uiviewswitchcontainer.h"
#include "../lib/cframe.h"

#include <cmath>

namespace VSTGUI
{

UIViewSwitchContainer::UIViewSwitchContainer (const CRect& size) : CViewContainer (size) {}

void UIViewSwitchContainer::templatesAdded()
{
    const int32 n = static_cast<int32> (getNbViews());
    // Keeps current inside the built children; with none, max(0, -1) makes the range 0..0. Only
    // the current child is shown, and all children return to full alpha so no interrupted fade
    // leaves one transparent.
    current = std::clamp (current, int32 (0), std::max (int32 (0), n - 1));
    for (int32 i = 0; i < n; ++i)
    {
        CView* v = getView (i);
        v->setVisible (i == current);
        v->setAlphaValue (1.f);
    }
}

int32 UIViewSwitchContainer::indexForValue (float normalized, int32 count)
{
    if (count <= 0)
        return 0;
    if (!(normalized > 0.f)) // NaN included
        return 0;
    // Values above 1 count as 1, and the range splits into count equal bins: with 3 templates, 0.5
    // gives floor(1.5) = 1, while 1.0 gives 3, which the next line brings back to 2.
    const auto i = static_cast<int32> (std::floor (std::min (normalized, 1.f) * float (count)));
    return std::min (i, count - 1);
}

void UIViewSwitchContainer::setSwitchValue (float normalized, bool animate)
{
    setCurrentViewIndex (indexForValue (normalized, static_cast<int32> (getNbViews())), animate);
}

void UIViewSwitchContainer::setCurrentViewIndex (int32 index, bool animate)
{
    const int32 n = static_cast<int32> (getNbViews());
    if (n == 0)
        return;
    index = std::clamp (index, int32 (0), n - 1);
    // Choosing the template already shown does nothing, so no gesture in it is cancelled.
    if (index == current)
        return;
    CView* oldView = getView (current);
    CView* newView = getView (index);
    current = index;
    CFrame* frame = getFrame();
    // The template being left ends any gesture at once, so no edit is left open.
    if (frame)
        frame->cancelInteractionsInside (oldView);
    auto* animator = frame ? frame->getAnimator() : nullptr;
    if (animate && animator && animationTime > 0 && isVisibleInFrame())
    {
        // A hidden view fades up from transparent; one still visible, such as one mid fade-out,
        // fades up from its present alpha. The old view is hidden only when its own fade ends.
        if (!newView->isVisible())
            newView->setAlphaValue (0.f);
        newView->setVisible (true);
        animator->addAlphaFade (newView, 1.f, animationTime, frame->getTicks());
        animator->addAlphaFade (oldView, 0.f, animationTime, frame->getTicks(),
                                [] (CView* v) { v->setVisible (false); });
    }
    else
    {
        if (animator)
        {
            animator->removeAnimations (newView, false);
            animator->removeAnimations (oldView, false);
        }
        // Both views go back to alpha 1, so a view shown later without a fade is not left at the
        // partial alpha of a removed animation.
        oldView->setVisible (false);
        oldView->setAlphaValue (1.f);
        newView->setAlphaValue (1.f);
        newView->setVisible (true);
    }
}

} // namespace VSTGUI
