// Slider drawing, dragging and wheel steps.
#include "cslider.h"
#include "../cdrawcontext.h"
#include "../cframe.h"

#include <cmath>

namespace VSTGUI
{

namespace
{
// A rectangle in a view's parent coordinates, in the frame's.
CRect toFrame (const CView& view, const CRect& r)
{
    // Both corners are converted separately through localToFrame and the rectangle is rebuilt from
    // them.
    CPoint topLeft (r.left, r.top), bottomRight (r.right, r.bottom);
    view.localToFrame (topLeft);
    view.localToFrame (bottomRight);
    return CRect (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

bool takesMouseInFrame (const CView& view)
{
    // Walks up from the view itself; a single ancestor with the mouse disabled makes the whole
    // branch ignore presses.
    for (const CView* v = &view; v; v = v->getParentView())
        if (!v->getMouseEnabled())
            return false;
    return view.isVisibleInFrame();
}

// Visits a tree in drawing order (a view before the views drawn over it) until visit says stop.
template <typename Visit> bool visitInDrawingOrder (CView* view, Visit& visit)
{
    // Visits the view before its children, and children in index order, which matches the order
    // they are drawn; a true from visit stops the whole walk.
    if (visit (view))
        return true;
    if (auto* container = view->asViewContainer())
        for (std::size_t i = 0; i < container->getNbViews(); ++i)
            if (visitInDrawingOrder (container->getView (i), visit))
                return true;
    return false;
}
} // namespace

CSlider::CSlider (const CRect& size, IControlListener* l, int32 t, int32 iMinPos, int32 iMaxPos,
                  CBitmapRef h, CBitmapRef background, const CPoint& off, int32 s)
    : CControl (size, l, t, std::move (background)), handle (std::move (h)), offset (off),
      style (s), minPos (iMinPos), maxPos (iMaxPos)
{
}

bool CSlider::isInverseStyle() const
{
    // Horizontal sliders test kRight and vertical ones kTop; any other bits do not matter here.
    return isStyleHorizontal() ? (style & kRight) != 0 : (style & kTop) != 0;
}

void CSlider::setHandle (const CBitmapRef& h)
{
    handle = h;
    invalid();
}

CCoord CSlider::handleLength() const
{
    // With no handle the length is 0, so the travel is the whole length between the handle
    // offsets.
    if (!handle)
        return 0;
    return isStyleHorizontal() ? handle->getWidth() : handle->getHeight();
}

CCoord CSlider::handleTravel() const
{
    const CRect& r = getViewSize();
    const CCoord length = isStyleHorizontal() ? r.getWidth() - 2 * offsetHandle.x
                                              : r.getHeight() - 2 * offsetHandle.y;
    // For example, a height of 100, offsetHandle.y of 5 and a 20-pixel handle give 100 - 10 - 20 =
    // 70; a handle longer than the space gives 0.
    return std::max<CCoord> (0, length - handleLength());
}

CRect CSlider::getHandleRect() const
{
    const CRect& r = getViewSize();
    const CCoord travel = handleTravel();
    float v = getValueNormalized();
    // Vertical sliders rise from the bottom unless inverse; horizontal ones go right unless
    // inverse.
    const bool fromFar = isStyleHorizontal() ? isInverseStyle() : !isInverseStyle();
    const CCoord px = valueToPixel (v, travel);
    // For a normal vertical slider with travel 70 and value 0.25, px is 17 (17.5 truncated) and
    // the handle top sits at 70 - 17 = 53 below the offset.
    const CCoord pos = fromFar ? travel - px : px;
    const CCoord hw = handle ? handle->getWidth() : 0, hh = handle ? handle->getHeight() : 0;
    if (isStyleHorizontal())
        return CRect (r.left + offsetHandle.x + pos, r.top + offsetHandle.y,
                      r.left + offsetHandle.x + pos + hw, r.top + offsetHandle.y + hh);
    return CRect (r.left + offsetHandle.x, r.top + offsetHandle.y + pos,
                  r.left + offsetHandle.x + hw, r.top + offsetHandle.y + pos + hh);
}

void CSlider::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
        context->drawBitmap (*b, getViewSize(), offset);
    if (handle)
        context->drawBitmap (*handle, getHandleRect());
    setDirty (false);
}

bool CSlider::hitTest (const CPoint& where, const CButtonState& buttons)
{
    return CControl::hitTest (where, buttons) && !yieldsToSliderBeneath (where);
}

bool CSlider::yieldsToSliderBeneath (CPoint where) const
{
    CFrame* frame = getFrame();
    // Only vertical sliders that are attached to a frame ever yield; horizontal ones keep every
    // press they hit.
    if (!frame || isStyleHorizontal())
        return false;
    // Compared in frame coordinates so that sliders in different containers can count as stacked.
    const CRect place = toFrame (*this, getViewSize());
    localToFrame (where);
    bool yields = false;
    auto visit = [&] (CView* view)
    {
        // Stopping at this slider leaves yields false unless a slider visited earlier matched.
        if (view == this)
            return true; // the rest is drawn over this slider
        auto* below = dynamic_cast<CSlider*> (view);
        // A slider counts as beneath only if it is vertical, has a handle, covers exactly the same
        // frame rectangle and can take the mouse.
        if (!below || below->isStyleHorizontal() || !below->getHandle() ||
            toFrame (*below, below->getViewSize()) != place || !takesMouseInFrame (*below))
            return false;
        const CRect line = toFrame (*below, below->getHandleRect());
        // With a handle from y 40 to 60 and a margin of 3, presses at y 37 through 62 go to that
        // slider.
        yields =
            where.y >= line.top - kStackedGrabMargin && where.y < line.bottom + kStackedGrabMargin;
        // Returning true stops at the first slider beneath whose handle is near; otherwise the
        // walk goes on to later views.
        return yields;
    };
    visitInDrawingOrder (frame, visit);
    return yields;
}

CMouseEventResult CSlider::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A press that resets to the default value ends here, with no drag and no edit begun.
    if (checkDefaultValue (buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Free click: a press anywhere grabs the slider without moving it; the drag moves it.
    dragging = true;
    dragFine = false;
    dragStart = where;
    // Every move computes from this anchor, so the result does not depend on how many move events
    // arrived.
    dragStartValue = getValueNormalized();
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    const bool fine = (buttons.getModifierState() & kShift) != 0;
    // Runs on the first move too whenever Shift is already held, because dragFine starts false.
    if (fine != dragFine)
    {
        // Re-anchor so that pressing or releasing the modifier never makes the value jump.
        dragFine = fine;
        dragStart = where;
        dragStartValue = getValueNormalized();
    }
    // At least 1, so that a slider with no travel does not divide by zero.
    const CCoord travel = std::max<CCoord> (1, handleTravel());
    // Screen y grows downward, so the subtraction makes an upward drag positive on vertical
    // sliders.
    CCoord delta = isStyleHorizontal() ? where.x - dragStart.x : dragStart.y - where.y;
    if (isInverseStyle())
        delta = -delta;
    // A 35-pixel drag over a travel of 70 gives 0.5; with Shift and the default zoom factor of 10
    // it gives 0.05.
    float change = static_cast<float> (delta / travel);
    if (fine)
        change /= zoomFactor;
    setValueNormalized (dragStartValue + change);
    reportIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp (CPoint&, const CButtonState&)
{
    // Only a press that began a drag called beginEdit, so endEdit is called only then and the two
    // stay paired.
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel()
{
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

void CSlider::cancelInteraction()
{
    // Ends any drag, and its edit, before the base class cancels.
    onMouseCancel();
    CControl::cancelInteraction();
}

void CSlider::onMouseWheelEvent (MouseWheelEvent& event)
{
    // Horizontal sliders take the horizontal wheel (scrolling right raises), vertical ones the
    // vertical.
    double distance = isStyleHorizontal() ? -event.deltaX : event.deltaY;
    // Returns before onMouseWheelEditing, so a wheel turn on the other axis does nothing at all.
    if (distance == 0.)
        return;
    onMouseWheelEditing (this);
    if (isInverseStyle())
        distance = -distance;
    const float v = getValueNormalized();
    float step = getWheelInc() * static_cast<float> (distance);
    // A wheel increment of 0.1 and a distance of 1 give a step of 0.1, or 0.01 with the zoom
    // modifier.
    if (event.modifiers.has (kZoomModifier))
        step *= 0.1f;
    setValueNormalized (v + step);
    reportIfDirty();
    // Marked consumed so that the event is not handled anywhere else.
    event.consumed = true;
}

} // namespace VSTGUI
