// The root view: platform events in, drawing out, plus timers, fades, focus, overlays and tooltips.
#include "cframe.h"
#include "cdrawcontext.h"
#include "controls/ctextedit.h"
#include "cvstguitimer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace VSTGUI
{

CFrame::CFrame (const CRect& size) : CViewContainer (size)
{
    setRootFrame (this);
}

// close runs first so gestures end and queued removals happen while the tree still exists; then
// any timer still registered is stopped and unhooked, so it no longer refers to this frame.
CFrame::~CFrame()
{
    close();
    removeAll();
    for (auto* t : timers)
    {
        t->running = false;
        t->frame = nullptr;
    }
    timers.clear();
}

bool CFrame::open (IPlatformFrame* platform)
{
    // The platform is stored before invalid(), because invalidRect only forwards when
    // platformFrame is set.
    platformFrame = platform;
    invalid();
    return true;
}

void CFrame::close()
{
    // The order matters: gestures end, the overlay is queued and then flushed, animations finish
    // (which may queue more removals), and a second flush runs. The platform is detached last, so
    // invalidations made during teardown still reach it.
    cancelInteractionsInside (this);
    endModalView();
    flushDeferred();
    animator.finishAll();
    flushDeferred();
    hideTooltip();
    hoverView = nullptr;
    platformFrame = nullptr;
}

void CFrame::invalidRect (const CRect& rect)
{
    CRect r = rect;
    // Bounds the rect to the frame: a 400x300 frame turns (-10,290,50,320) into (0,290,50,300). An
    // empty result, or no platform, sends nothing.
    r.bound (CRect (0, 0, getViewSize().getWidth(), getViewSize().getHeight()));
    if (platformFrame && !r.isEmpty())
        platformFrame->invalidRect (r);
}

CPoint CFrame::toParentOf (const CView* view, CPoint where) const
{
    // The result is in the same space as the view's getViewSize, which is what the focus hit test
    // compares it with.
    view->frameToLocal (where);
    return where;
}

void CFrame::platformDrawRect (CDrawContext* context, const CRect& rect)
{
    // The dirty rect clips everything. Views are drawn first, then the focus mark, then the
    // tooltip on top, all inside one save/restore so their settings do not leak out.
    context->saveGlobalState();
    context->setClipRect (rect);
    drawRect (context, rect);
    drawFocus (context);
    drawTooltip (context);
    context->restoreGlobalState();
}

CMouseEventResult CFrame::platformOnMouseDown (CPoint where, const CButtonState& buttons)
{
    hideTooltip();
    hoverView = nullptr;
    mousePos = where;
    CMouseEventResult r = kMouseEventNotHandled;
    // An overlay takes the press alone; it becomes the capture view only if it handled the press
    // and is still the overlay, since its handler may have ended it.
    if (modalView)
    {
        CPoint p = where;
        r = modalView->onMouseDown (p, buttons);
        if (r == kMouseEventHandled && modalView)
            captureView = modalView;
    }
    else
    {
        // A press outside the focused view drops the focus before the press is dispatched.
        if (focusView)
        {
            CPoint p = toParentOf (focusView, where);
            if (!focusView->getViewSize().pointInside (p))
                setFocusView (nullptr);
        }
        CPoint p = where;
        r = CViewContainer::onMouseDown (p, buttons);
    }
    // Queued removals run only after the handler has returned, so an overlay that ended itself
    // during its own event is not deleted while it is still running.
    flushDeferred();
    return r;
}

CMouseEventResult CFrame::platformOnMouseMoved (CPoint where, const CButtonState& buttons)
{
    mousePos = where;
    mouseInside = true;
    CMouseEventResult r = kMouseEventNotHandled;
    if (captureView)
    {
        CPoint p = toParentOf (captureView, where);
        r = captureView->onMouseMoved (p, buttons);
    }
    else if (modalView)
    {
        // An open list follows the pointer (the row under it lights).
        CPoint p = toParentOf (modalView, where);
        r = modalView->onMouseMoved (p, buttons);
    }
    else
    {
        // Hover tracking only runs when nothing captures the mouse and no overlay is open; a
        // change of view hides the tooltip and restarts the delay.
        CView* v = findTooltipView (where);
        if (v != hoverView)
        {
            hideTooltip();
            hoverView = v;
            hoverSince = getTicks();
        }
    }
    flushDeferred();
    return r;
}

CMouseEventResult CFrame::platformOnMouseUp (CPoint where, const CButtonState& buttons)
{
    mousePos = where;
    CMouseEventResult r = kMouseEventNotHandled;
    if (CView* v = captureView)
    {
        CPoint p = toParentOf (v, where);
        // Capture is cleared before the handler runs, so a handler that captures again keeps that
        // capture.
        captureView = nullptr;
        r = v->onMouseUp (p, buttons);
    }
    flushDeferred();
    return r;
}

void CFrame::platformOnMouseExited()
{
    mouseInside = false;
    // Clearing the hover view means idle will not show a tooltip after the pointer has left.
    hoverView = nullptr;
    hideTooltip();
}

bool CFrame::platformOnMouseWheel (MouseWheelEvent& event)
{
    hideTooltip();
    hoverView = nullptr;
    if (captureView)
        return false; // a drag in progress owns the control
    if (modalView)
    {
        // The overlay gets a copy of the event, and only its consumed flag is copied back.
        MouseWheelEvent e = event;
        modalView->onMouseWheelEvent (e);
        event.consumed = e.consumed;
    }
    else
        CViewContainer::onMouseWheelEvent (event);
    flushDeferred();
    return event.consumed;
}

template <typename Handler> bool CFrame::dispatchKey (VstKeyCode& key, Handler handler)
{
    // A result of -1 means unused. The key tries the focus view, then its ancestors up to but not
    // including the frame (skipping mouse-disabled views), then the overlay.
    int32 result = -1;
    if (focusView)
    {
        CView* v = focusView;
        if (v->getMouseEnabled())
            result = handler (v, key);
        for (CView* p = v->getParentView(); result == -1 && p && p != this; p = p->getParentView())
            if (p->getMouseEnabled())
                result = handler (p, key);
    }
    if (result == -1 && modalView)
        result = handler (modalView, key);
    return result != -1;
}

bool CFrame::platformOnKeyDown (VstKeyCode& key)
{
    bool handled = dispatchKey (key, [] (CView* v, VstKeyCode& k) { return v->onKeyDown (k); });
    // Only Tab alone or Shift-Tab moves the focus; Ctrl-Tab, for example, does not.
    if (!handled && key.virt == VKEY_TAB && (key.modifier & ~MODIFIER_SHIFT) == 0)
        handled = advanceNextFocusView (nullptr, (key.modifier & MODIFIER_SHIFT) != 0);
    flushDeferred();
    return handled;
}

bool CFrame::platformOnKeyUp (VstKeyCode& key)
{
    const bool handled = dispatchKey (key, [] (CView* v, VstKeyCode& k) { return v->onKeyUp (k); });
    flushDeferred();
    return handled;
}

void CFrame::idle()
{
    const uint64_t now = getTicks();
    // The loop runs over a copy so callbacks can add or remove timers; each timer is checked again
    // for registration and running state before it fires.
    auto due = timers;
    for (auto* t : due)
    {
        if (std::find (timers.begin(), timers.end(), t) == timers.end() || !t->running ||
            now < t->due)
            continue;
        // Rescheduling starts from now, not from the old due time: with interval 100, due 200 and
        // an idle at 250, the next due time is 350, with no catch-up firing.
        t->due = now + t->interval;
        if (t->callback)
            t->callback (t);
    }
    animator.update (now);
    // After 1000 ms of hovering a visible view with the pointer inside, the text is read once; if
    // that text is empty, the check repeats on every idle.
    if (hoverView && tooltipText.empty() && mouseInside && now - hoverSince >= kTooltipDelayMs &&
        hoverView->isVisibleInFrame())
    {
        tooltipText = hoverView->getTooltipText();
        tooltipRect = {}; // measured when drawn
        invalid();
    }
    flushDeferred();
}

void CFrame::cancelInteractionsInside (CView* root)
{
    // "Inside" means root itself or any descendant of root when root is a container.
    auto inside = [&] (CView* v)
    {
        if (!v)
            return false;
        if (v == root)
            return true;
        auto* c = root->asViewContainer();
        return c && c->isChild (v, true);
    };
    if (inside (captureView))
    {
        CView* v = captureView;
        // Capture is cleared before onMouseCancel, so the cancelled view is not sent further
        // moves.
        captureView = nullptr;
        v->onMouseCancel();
    }
    root->cancelInteraction();
    if (inside (focusView))
        setFocusView (nullptr);
    if (inside (hoverView))
    {
        hoverView = nullptr;
        hideTooltip();
    }
}

void CFrame::setFocusView (CView* view)
{
    if (view == focusView)
        return;
    // The old mark is invalidated before the swap and the new one after it. takeFocus runs only if
    // looseFocus left the focus on view.
    invalidRect (focusMarkRect());
    CView* old = focusView;
    focusView = view;
    if (old)
        old->looseFocus();
    if (view && focusView == view)
        view->takeFocus();
    invalidRect (focusMarkRect());
}

void CFrame::setFocusDrawingEnabled (bool state)
{
    if (state == focusDrawing)
        return;
    // The mark is invalidated before and after the change, so it is both erased and drawn.
    invalidRect (focusMarkRect());
    focusDrawing = state;
    invalidRect (focusMarkRect());
}

CRect CFrame::focusMarkRect() const
{
    // The mark is empty when focus drawing is off, nothing has focus, an overlay is up, the view
    // is hidden, or the view has no area.
    if (!focusDrawing || !focusView || modalView || !focusView->isVisibleInFrame())
        return {};
    CRect r = focusView->getViewSize();
    if (r.isEmpty())
        return {};
    CPoint topLeft = r.getTopLeft();
    focusView->localToFrame (topLeft);
    r.moveTo (topLeft);
    // Example: a 50x20 view whose top-left maps to (110,60) gives (108.5,58.5,161.5,81.5).
    r.inset (-kFocusWidth, -kFocusWidth);
    return r;
}

void CFrame::drawFocus (CDrawContext* context)
{
    // A text field being edited draws its own box, so the mark is skipped.
    if (auto* edit = dynamic_cast<CTextEdit*> (focusView); edit && edit->isEditing())
        return;
    CRect r = focusMarkRect();
    if (r.isEmpty())
        return;
    // Just outside the view, so the mark covers none of its own picture.
    context->setFrameColor (kFocusColor);
    context->setLineWidth (kFocusWidth);
    context->drawRoundRect (r, kFocusRadius, kDrawStroked);
}

bool CFrame::advanceNextFocusView (CView* oldFocus, bool reverse)
{
    if (modalView)
        return false; // an open overlay keeps the keyboard until it closes
    if (!oldFocus)
        oldFocus = focusView;
    if (!oldFocus)
        return CViewContainer::advanceNextFocusView (nullptr, reverse);
    // Outwards from the old focus: the rest of each container around it, in turn.
    CView* from = oldFocus;
    // Each enclosing container continues after the child it came from. If none succeeds, the
    // frame's own children are tried after the outermost one; past the end, focus is cleared, and
    // the next Tab starts from the first view.
    for (CViewContainer* p = oldFocus->getParentView(); p && p != this; p = p->getParentView())
    {
        if (p->advanceNextFocusView (from, reverse))
            return true;
        from = p;
    }
    if (CViewContainer::advanceNextFocusView (from, reverse))
        return true;
    setFocusView (nullptr);
    return false;
}

bool CFrame::setModalView (CView* view)
{
    // Only one overlay is allowed at a time; a second one or null is refused.
    if (modalView || !view)
        return false;
    hideTooltip();
    // This runs before modalView is set, because focusMarkRect is empty while an overlay is up.
    invalidRect (focusMarkRect()); // no mark while an overlay is up
    addView (view);
    modalView = view;
    return true;
}

void CFrame::endModalView()
{
    if (!modalView)
        return;
    CView* v = modalView;
    modalView = nullptr;
    if (captureView == v)
        captureView = nullptr;
    // The overlay is only queued here; flushDeferred removes it after the current event.
    toDelete.push_back (v);
    invalidRect (focusMarkRect());
}

void CFrame::flushDeferred()
{
    // The list is moved out first, so views queued during these removals wait for the next flush
    // instead of changing the vector being walked.
    auto list = std::move (toDelete);
    toDelete.clear();
    for (auto* v : list)
        removeView (v, true);
}

void CFrame::onViewRemoved (CView* view)
{
    // Every pointer the frame keeps to the departing view is cleared; a captured view also gets
    // onMouseCancel.
    if (captureView == view)
    {
        captureView = nullptr;
        view->onMouseCancel();
    }
    if (focusView == view)
        focusView = nullptr;
    if (hoverView == view)
    {
        hoverView = nullptr;
        hideTooltip();
    }
    if (modalView == view)
        modalView = nullptr;
    animator.removeAnimations (view, false);
}

void CFrame::addTimer (CVSTGUITimer* t)
{
    // A timer that is already registered is not added a second time.
    if (std::find (timers.begin(), timers.end(), t) == timers.end())
        timers.push_back (t);
}

void CFrame::removeTimer (CVSTGUITimer* t)
{
    timers.erase (std::remove (timers.begin(), timers.end(), t), timers.end());
}

void CFrame::hideTooltip()
{
    if (tooltipText.empty())
        return;
    tooltipText.clear();
    invalid();
}

void CFrame::drawTooltip (CDrawContext* context)
{
    if (tooltipText.empty())
        return;
    std::vector<std::string> lines;
    std::stringstream ss (tooltipText);
    for (std::string line; std::getline (ss, line, '\n');)
        lines.push_back (line);
    context->setFont (getStockFont ("~ NormalFontSmall"));
    CCoord width = 0;
    for (auto& l : lines)
        width = std::max (width, context->getStringWidth (l));
    const CCoord lineHeight = 14, pad = 4;
    CRect r (0, 0, width + 2 * pad, lineHeight * lines.size() + 2 * pad);
    const CRect bounds (0, 0, getViewSize().getWidth(), getViewSize().getHeight());
    // The box sits 8 right of and 18 below the pointer; it is pushed left to fit the right edge
    // (never past 0) and flipped above the pointer at the bottom edge.
    CPoint at (mousePos.x + 8, mousePos.y + 18);
    if (at.x + r.getWidth() > bounds.right)
        at.x = std::max<CCoord> (0, bounds.right - r.getWidth());
    if (at.y + r.getHeight() > bounds.bottom)
        at.y = std::max<CCoord> (0, mousePos.y - 4 - r.getHeight());
    // Rounded so the 1-unit border lands on whole units.
    r.moveTo ({std::round (at.x), std::round (at.y)});
    tooltipRect = r;
    context->setFillColor ({255, 255, 225, 255});
    context->setFrameColor ({80, 80, 80, 255});
    context->setLineWidth (1);
    context->drawRect (r, kDrawFilledAndStroked);
    context->setFontColor (kBlackCColor);
    CRect lr (r.left + pad, r.top + pad, r.right - pad, r.top + pad + lineHeight);
    for (auto& l : lines)
    {
        context->drawString (l, lr, kLeftText);
        lr.offset (0, lineHeight);
    }
}

} // namespace VSTGUI
