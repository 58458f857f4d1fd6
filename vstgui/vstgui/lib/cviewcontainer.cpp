// Children in drawing order; input goes to the topmost child that takes it.
#include "cviewcontainer.h"
#include "cdrawcontext.h"
#include "cframe.h"

#include <algorithm>

namespace VSTGUI
{

CViewContainer::CViewContainer (const CRect& r) : CView (r) {}

CViewContainer::~CViewContainer()
{
    removeAll();
}

// Rejects null, the container itself and duplicates; on success the container owns the view. It is
// attached only when the container already is, and invalidated so it gets drawn.
bool CViewContainer::addView (CView* view)
{
    if (!view || view == this ||
        std::find (children.begin(), children.end(), view) != children.end())
        return false;
    children.push_back (view);
    if (isAttached())
        view->attached (this);
    view->invalid();
    return true;
}

// Invalidates before detaching, while the parent link still carries the rect up. With withDelete
// false the caller owns the view again.
bool CViewContainer::removeView (CView* view, bool withDelete)
{
    auto it = std::find (children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    view->invalid();
    if (isAttached())
        view->removed (this);
    children.erase (std::find (children.begin(), children.end(), view));
    if (withDelete)
        delete view;
    return true;
}

// Detaches and deletes every child from last to first.
void CViewContainer::removeAll()
{
    while (!children.empty())
    {
        CView* v = children.back();
        if (isAttached())
            v->removed (this);
        children.pop_back();
        delete v;
    }
}

// With deep set, nested containers are searched recursively.
bool CViewContainer::isChild (const CView* view, bool deep) const
{
    for (auto* c : children)
    {
        if (c == view)
            return true;
        if (deep)
            if (auto* cc = c->asViewContainer(); cc && cc->isChild (view, true))
                return true;
    }
    return false;
}

void CViewContainer::setBackgroundColor (const CColor& color)
{
    backgroundColor = color;
    invalid();
}

// Attaches itself first so that getFrame() is set before each child reads it from this container.
bool CViewContainer::attached (CViewContainer* p)
{
    CView::attached (p);
    for (auto* c : children)
        c->attached (this);
    return true;
}

// Children are detached first, while the frame is still known to them, then the container itself.
bool CViewContainer::removed (CViewContainer* p)
{
    for (auto* c : children)
        c->removed (this);
    return CView::removed (p);
}

// rect is in local coordinates; the colour is skipped when fully transparent, and the bitmap
// always covers the whole view.
void CViewContainer::drawBackgroundRect (CDrawContext* context, const CRect& rect)
{
    if (backgroundColor.alpha != 0)
    {
        context->setFillColor (backgroundColor);
        context->drawRect (rect, kDrawFilled);
    }
    if (auto* b = getDrawBackground())
        context->drawBitmap (*b, CRect (0, 0, getViewSize().getWidth(), getViewSize().getHeight()));
}

// The update rect arrives in the parent's coordinates. Example: for a container at (100,50) sized
// 200x100, update (120,60,400,300) becomes local (20,10,300,250), then is bounded to
// (20,10,200,100).
void CViewContainer::drawRect (CDrawContext* context, const CRect& updateRect)
{
    const CRect& size = getViewSize();
    context->saveGlobalState();
    context->setClipRect (size);
    context->translate (size.getTopLeft());
    CRect local = updateRect;
    local.offset (-size.left, -size.top);
    local.bound (CRect (0, 0, size.getWidth(), size.getHeight()));
    drawBackgroundRect (context, local);
    const float alpha = context->getGlobalAlpha();
    for (auto* c : children)
    {
        // Hidden, fully transparent or non-overlapping children are skipped.
        if (!c->isVisible() || c->getAlphaValue() <= 0.f || !c->getViewSize().rectOverlap (local))
            continue;
        CRect r = local;
        r.bound (c->getViewSize());
        context->saveGlobalState();
        // Alphas multiply: a child at 0.5 inside a group drawn at 0.5 draws at 0.25; saving and
        // restoring per child keeps its clip and alpha from reaching the next one.
        context->setGlobalAlpha (alpha * c->getAlphaValue());
        context->setClipRect (c->getViewSize());
        c->drawRect (context, r);
        context->restoreGlobalState();
    }
    context->restoreGlobalState();
    setDirty (false);
}

// Passes its own local rect because this container's invalidRect takes its own coordinates, unlike
// CView::invalid.
void CViewContainer::invalid()
{
    setDirty (false);
    invalidRect (CRect (0, 0, getViewSize().getWidth(), getViewSize().getHeight()));
}

// Converts to the parent's coordinates and clips to its bounds: (190,90,250,150) in a container at
// (100,50) sized 200x100 becomes (290,140,300,150); empty results are dropped.
void CViewContainer::invalidRect (const CRect& rect)
{
    if (!isVisible())
        return;
    CRect r = rect;
    r.offset (getViewSize().left, getViewSize().top);
    r.bound (getViewSize());
    if (r.isEmpty())
        return;
    CView::invalidRect (r);
}

void CViewContainer::setVisible (bool state)
{
    CView::setVisible (state);
}

// Forwarded to every child, so nested interactions end too.
void CViewContainer::cancelInteraction()
{
    for (auto* c : children)
        c->cancelInteraction();
}

// Children are tried topmost first. Focus is given before the press, even if the child then
// declines it; only a handled press on a non-container view gets the mouse capture, because nested
// containers capture their own leaf.
CMouseEventResult CViewContainer::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    const CPoint local (where.x - getViewSize().left, where.y - getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* c = *it;
        if (!c->isVisible() || !c->getMouseEnabled() || !c->hitTest (local, buttons))
            continue;
        if (c->wantsFocus() && getFrame())
            getFrame()->setFocusView (c);
        // Each child gets a fresh copy, so a child that changes the point does not shift the next
        // one.
        CPoint p = local;
        const CMouseEventResult r = c->onMouseDown (p, buttons);
        if (r == kMouseEventHandled || r == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        {
            if (r == kMouseEventHandled && !c->asViewContainer() && getFrame())
                getFrame()->setMouseCaptureView (c);
            return r;
        }
    }
    return kMouseEventNotHandled;
}

// Each child gets its own copy with the local position; the first child that consumes the event
// stops the search and marks the caller's event.
void CViewContainer::onMouseWheelEvent (MouseWheelEvent& event)
{
    const CPoint local (event.mousePosition.x - getViewSize().left,
                        event.mousePosition.y - getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* c = *it;
        if (!c->isVisible() || !c->getMouseEnabled() || !c->hitTest (local))
            continue;
        MouseWheelEvent e = event;
        e.mousePosition = local;
        c->onMouseWheelEvent (e);
        if (e.consumed)
        {
            event.consumed = true;
            return;
        }
    }
}

// A nested container's deeper match wins over its own tooltip; returns null when nothing under the
// point has one.
CView* CViewContainer::findTooltipView (const CPoint& where) const
{
    const CPoint local (where.x - getViewSize().left, where.y - getViewSize().top);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* c = *it;
        // The view a press would reach: a slider that leaves presses near a line beneath it to
        // that line's slider leaves the line's tooltip to it as well.
        if (!c->isVisible() || !c->hitTest (local))
            continue;
        if (auto* cc = c->asViewContainer())
        {
            if (CView* v = cc->findTooltipView (local))
                return v;
        }
        if (!c->getTooltipText().empty())
            return c;
    }
    return nullptr;
}

bool CViewContainer::advanceNextFocusView (CView* oldFocus, bool reverse)
{
    CFrame* frame = getFrame();
    if (!frame)
        return false;
    // A null oldFocus makes the search start at the first child; otherwise views up to and
    // including oldFocus are passed over.
    bool passedOld = oldFocus == nullptr;
    const auto visit = [&] (CView* c)
    {
        if (!passedOld)
        {
            passedOld = c == oldFocus;
            return false;
        }
        if (c->wantsFocus() && c->getMouseEnabled() && c->isVisible())
        {
            frame->setFocusView (c);
            return true;
        }
        // Templates a switch does not show stay built but hidden: nothing in them takes focus.
        auto* cc = c->asViewContainer();
        return cc && cc->isVisible() && cc->advanceNextFocusView (nullptr, reverse);
    };
    // any_of stops at the first child that took the focus or whose container gave it away.
    if (reverse)
        return std::any_of (children.rbegin(), children.rend(), visit);
    return std::any_of (children.begin(), children.end(), visit);
}

} // namespace VSTGUI
