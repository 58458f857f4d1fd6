// Slider drawing, dragging and wheel steps.
#include "cslider.h"
#include "../cdrawcontext.h"

#include <cmath>

namespace VSTGUI {

namespace {
CSlider::Mode gGlobalMode = CSlider::kFreeClickMode;
}

void CSlider::setGlobalMode (Mode m)
{
    if (m != kUseGlobal)
        gGlobalMode = m;
}
CSlider::Mode CSlider::getGlobalMode () { return gGlobalMode; }

CSlider::CSlider (const CRect& size, IControlListener* l, int32 t, int32 iMinPos, int32 iMaxPos, CBitmapRef h,
                  CBitmapRef background, const CPoint& off, int32 s)
: CControl (size, l, t, std::move (background)), handle (std::move (h)), offset (off), style (s), minPos (iMinPos),
  maxPos (iMaxPos)
{
}

bool CSlider::isInverseStyle () const
{
    return isStyleHorizontal () ? (style & kRight) != 0 : (style & kTop) != 0;
}

void CSlider::setHandle (const CBitmapRef& h)
{
    handle = h;
    invalid ();
}

CCoord CSlider::handleLength () const
{
    if (!handle)
        return 0;
    return isStyleHorizontal () ? handle->getWidth () : handle->getHeight ();
}

CCoord CSlider::handleTravel () const
{
    const CRect& r = getViewSize ();
    const CCoord length = isStyleHorizontal () ? r.getWidth () - 2 * offsetHandle.x
                                               : r.getHeight () - 2 * offsetHandle.y;
    return std::max<CCoord> (0, length - handleLength ());
}

CRect CSlider::getHandleRect () const
{
    const CRect& r = getViewSize ();
    const CCoord travel = handleTravel ();
    float v = getValueNormalized ();
    // Vertical sliders rise from the bottom unless inverse; horizontal ones go right unless inverse.
    const bool fromFar = isStyleHorizontal () ? isInverseStyle () : !isInverseStyle ();
    const CCoord px = valueToPixel (v, travel);
    const CCoord pos = fromFar ? travel - px : px;
    const CCoord hw = handle ? handle->getWidth () : 0, hh = handle ? handle->getHeight () : 0;
    if (isStyleHorizontal ())
        return CRect (r.left + offsetHandle.x + pos, r.top + offsetHandle.y, r.left + offsetHandle.x + pos + hw,
                      r.top + offsetHandle.y + hh);
    return CRect (r.left + offsetHandle.x, r.top + offsetHandle.y + pos, r.left + offsetHandle.x + hw,
                  r.top + offsetHandle.y + pos + hh);
}

void CSlider::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground ())
        context->drawBitmap (*b, getViewSize (), offset);
    if (handle)
        context->drawBitmap (*handle, getHandleRect ());
    setDirty (false);
}

CMouseEventResult CSlider::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton ())
        return kMouseEventNotHandled;
    if (checkDefaultValue (buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Free click: a press anywhere grabs the slider without moving it; the drag moves it.
    dragging = true;
    dragFine = false;
    dragStart = where;
    dragStartValue = getValueNormalized ();
    beginEdit ();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    const bool fine = (buttons.getModifierState () & kShift) != 0;
    if (fine != dragFine)
    {
        // Re-anchor so that pressing or releasing the modifier never makes the value jump.
        dragFine = fine;
        dragStart = where;
        dragStartValue = getValueNormalized ();
    }
    const CCoord travel = std::max<CCoord> (1, handleTravel ());
    CCoord delta = isStyleHorizontal () ? where.x - dragStart.x : dragStart.y - where.y;
    if (isInverseStyle ())
        delta = -delta;
    float change = static_cast<float> (delta / travel);
    if (fine)
        change /= zoomFactor;
    setValueNormalized (dragStartValue + change);
    reportIfDirty ();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp (CPoint&, const CButtonState&)
{
    if (dragging)
    {
        dragging = false;
        endEdit ();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel ()
{
    if (dragging)
    {
        dragging = false;
        endEdit ();
    }
    return kMouseEventHandled;
}

void CSlider::cancelInteraction ()
{
    onMouseCancel ();
    CControl::cancelInteraction ();
}

void CSlider::onMouseWheelEvent (MouseWheelEvent& event)
{
    // Horizontal sliders take the horizontal wheel (scrolling right raises), vertical ones the vertical.
    double distance = isStyleHorizontal () ? -event.deltaX : event.deltaY;
    if (distance == 0.)
        return;
    onMouseWheelEditing (this);
    if (isInverseStyle ())
        distance = -distance;
    const float v = getValueNormalized ();
    float step = getWheelInc () * static_cast<float> (distance);
    if (event.modifiers.has (kZoomModifier))
        step *= 0.1f;
    setValueNormalized (v + step);
    reportIfDirty ();
    event.consumed = true;
}

} // namespace VSTGUI
