// On/off and kick buttons.
#include "cbuttons.h"
#include "../cdrawcontext.h"

namespace VSTGUI
{

COnOffButton::COnOffButton (const CRect& size, IControlListener* l, int32 t, CBitmapRef background)
    : CControl (size, l, t, std::move (background))
{
}

void COnOffButton::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
    {
        const CCoord off = getValue() == getMax() ? getViewSize().getHeight() : 0;
        context->drawBitmap (*b, getViewSize(), CPoint (0, off));
    }
    setDirty (false);
}

CMouseEventResult COnOffButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // One click is one complete edit.
    beginEdit();
    setValue (getValue() == getMax() ? getMin() : getMax());
    invalid();
    valueChanged();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CKickButton::CKickButton (const CRect& size, IControlListener* l, int32 t, CCoord h,
                          CBitmapRef background, const CPoint& off)
    : CControl (size, l, t, std::move (background)), heightOfOneImage (h), offset (off)
{
}

void CKickButton::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
    {
        const CCoord h = heightOfOneImage > 0 ? heightOfOneImage : getViewSize().getHeight();
        const CCoord off = getValue() == getMax() ? h : 0;
        context->drawBitmap (*b, getViewSize(), CPoint (offset.x, offset.y + off));
    }
    setDirty (false);
}

CMouseEventResult CKickButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    pressed = true;
    beginEdit();
    setValue (getMax());
    reportIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (!pressed)
        return kMouseEventNotHandled;
    if (buttons.isLeftButton())
    {
        setValue (getViewSize().pointInside (where) ? getMax() : getMin());
        reportIfDirty();
    }
    return kMouseEventHandled;
}

void CKickButton::release()
{
    if (!pressed)
        return;
    pressed = false;
    setValue (getMin());
    reportIfDirty();
    endEdit();
}

CMouseEventResult CKickButton::onMouseUp (CPoint&, const CButtonState&)
{
    release();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel()
{
    release();
    return kMouseEventHandled;
}

void CKickButton::cancelInteraction()
{
    release();
    CControl::cancelInteraction();
}

} // namespace VSTGUI
