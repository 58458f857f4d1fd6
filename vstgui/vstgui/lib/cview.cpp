// Base view behaviour: geometry, visibility, invalidation up the tree, listeners.
#include "cview.h"
#include "../uidescription/icontroller.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "cviewcontainer.h"
#include "iviewlistener.h"

#include <algorithm>

namespace VSTGUI
{

CView::CView (const CRect& r) : viewSize (r) {}

// Listeners hear viewWillDelete while the view is still whole; the controller is deleted here
// because the view owns it.
CView::~CView()
{
    // forEachListener walks a copy of the list, so a listener may unregister itself inside the
    // callback without disturbing the loop.
    forEachListener ([this] (IViewListener* l) { l->viewWillDelete (this); });
    viewListeners.clear();
    delete viewController;
}

// An equal rect returns early, so listeners are not told. Invalidating before and after the change
// redraws both the area left and the area taken; listeners get the old rect.
void CView::setViewSize (const CRect& rect, bool invalidate)
{
    if (rect == viewSize)
        return;
    const CRect old = viewSize;
    if (invalidate)
        invalid();
    viewSize = rect;
    if (invalidate)
        invalid();
    forEachListener ([&] (IViewListener* l) { l->viewSizeChanged (this, old); });
}

// Adds each ancestor's origin, stopping below the frame. Example: a point (5,5) in parent P at
// (10,20), with P inside G at (100,0), and G directly in the frame, becomes (115,25).
CPoint& CView::localToFrame (CPoint& point) const
{
    for (const CView* p = parentView; p && p != parentFrame; p = p->parentView)
        point.offset (p->viewSize.left, p->viewSize.top);
    return point;
}

CPoint& CView::frameToLocal (CPoint& point) const
{
    for (const CView* p = parentView; p && p != parentFrame; p = p->parentView)
        point.offset (-p->viewSize.left, -p->viewSize.top);
    return point;
}

void CView::setMouseEnabled (bool state)
{
    mouseEnabledState = state;
}

// invalidRect only forwards while visibleState is true, so hiding invalidates before clearing the
// flag and showing sets the flag before invalidating.
void CView::setVisible (bool state)
{
    if (visibleState == state)
        return;
    if (!state)
    {
        invalid();
        visibleState = false;
        if (parentFrame)
            parentFrame->cancelInteractionsInside (this);
    }
    else
    {
        visibleState = true;
        invalid();
    }
}

// Clamped into 0..1 first, so 1.5 stores 1 and an unchanged clamped value causes no redraw.
void CView::setAlphaValue (float a)
{
    a = std::clamp (a, 0.f, 1.f);
    if (a == alphaValue)
        return;
    alphaValue = a;
    invalid();
}

void CView::setTransparency (bool state)
{
    transparentState = state;
    invalid();
}

void CView::setBackground (const CBitmapRef& bitmap)
{
    backgroundBitmap = bitmap;
    invalid();
}

// The frame is read from the new parent, so that parent must already know its frame; a null parent
// clears both links.
bool CView::attached (CViewContainer* p)
{
    parentView = p;
    parentFrame = p ? p->getFrame() : nullptr;
    forEachListener ([this] (IViewListener* l) { l->viewAttached (this); });
    return true;
}

// The frame is told while the link still exists; the check keeps a root whose frame is itself from
// notifying itself.
bool CView::removed (CViewContainer*)
{
    if (parentFrame && parentFrame != this)
        parentFrame->onViewRemoved (this);
    forEachListener ([this] (IViewListener* l) { l->viewRemoved (this); });
    parentView = nullptr;
    parentFrame = nullptr;
    return true;
}

// Walks up through every parent, and also needs the view to be attached to a frame.
bool CView::isVisibleInFrame() const
{
    for (const CView* v = this; v; v = v->parentView)
        if (!v->visibleState)
            return false;
    return parentFrame != nullptr;
}

void CView::draw (CDrawContext* context)
{
    if (backgroundBitmap)
        context->drawBitmap (*backgroundBitmap, viewSize);
    setDirty (false);
}

void CView::drawRect (CDrawContext* context, const CRect&)
{
    draw (context);
}

// viewSize is in the parent's coordinates, which is what a parent container's invalidRect expects.
void CView::invalid()
{
    setDirty (false);
    invalidRect (viewSize);
}

void CView::invalidRect (const CRect& rect)
{
    if (parentView && visibleState)
        parentView->invalidRect (rect);
}

bool CView::hitTest (const CPoint& where, const CButtonState&)
{
    return viewSize.pointInside (where);
}

// The "not implemented" result lets the container pass the press on to the view beneath.
CMouseEventResult CView::onMouseDown (CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseMoved (CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseUp (CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}
CMouseEventResult CView::onMouseCancel()
{
    return kMouseEventHandled;
}
void CView::onMouseWheelEvent (MouseWheelEvent&) {}
int32 CView::onKeyDown (VstKeyCode&)
{
    return -1;
}
int32 CView::onKeyUp (VstKeyCode&)
{
    return -1;
}

void CView::takeFocus()
{
    forEachListener ([this] (IViewListener* l) { l->viewTookFocus (this); });
}

void CView::looseFocus()
{
    forEachListener ([this] (IViewListener* l) { l->viewLostFocus (this); });
}

// Null and already registered listeners are ignored; unregistering removes every copy and does
// nothing when the listener is absent.
void CView::registerViewListener (IViewListener* listener)
{
    if (listener &&
        std::find (viewListeners.begin(), viewListeners.end(), listener) == viewListeners.end())
        viewListeners.push_back (listener);
}

void CView::unregisterViewListener (IViewListener* listener)
{
    viewListeners.erase (std::remove (viewListeners.begin(), viewListeners.end(), listener),
                         viewListeners.end());
}

// Passing the current controller again is a no-op, so it is not deleted while still in use.
void CView::setController (IController* c)
{
    if (c == viewController)
        return;
    delete viewController;
    viewController = c;
}

} // namespace VSTGUI
