// On/off and kick buttons.
#include "cbuttons.h"
#include "../cdrawcontext.h"
#include "../cframe.h"
#include "../cvstguitimer.h"

#include <algorithm>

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
        // The strip stacks the two states, with "on" one view height down; only a value exactly
        // equal to the maximum counts as on.
        const CCoord off = getValue() == getMax() ? getViewSize().getHeight() : 0;
        context->drawBitmap (*b, getViewSize(), CPoint (0, off));
    }
    setDirty (false);
}

CMouseEventResult COnOffButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    toggle();
    // The toggle happens on the press itself, so no move or release events are requested.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COnOffButton::onKeyDown (VstKeyCode& key)
{
    // Only Return or Enter with no modifiers is used; -1 passes the key on to the parents.
    if ((key.virt != VKEY_RETURN && key.virt != VKEY_ENTER) || key.modifier != 0)
        return -1;
    toggle();
    return 1;
}

void COnOffButton::toggle()
{
    // One click is one complete edit.
    beginEdit();
    // Any value other than the maximum goes to the maximum; the maximum goes to the minimum.
    setValue (getValue() == getMax() ? getMin() : getMax());
    invalid();
    valueChanged();
    endEdit();
}

CKickButton::CKickButton (const CRect& size, IControlListener* l, int32 t, CCoord h,
                          CBitmapRef background, const CPoint& off)
    : CControl (size, l, t, std::move (background)), heightOfOneImage (h), offset (off)
{
}

CKickButton::~CKickButton() = default;

void CKickButton::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
    {
        // A heightOfOneImage of zero or less falls back to the view height, and the pressed image
        // is offset by one image height.
        const CCoord h = heightOfOneImage > 0 ? heightOfOneImage : getViewSize().getHeight();
        const CCoord off = getValue() == getMax() ? h : 0;
        context->drawBitmap (*b, getViewSize(), CPoint (offset.x, offset.y + off));
    }
    setDirty (false);
}

uint32 CKickButton::holdTime() const
{
    // The result is never below kMinimumHoldMs; holdSource can only lengthen it.
    return std::max (kMinimumHoldMs, holdSource ? holdSource() : 0u);
}

bool CKickButton::holding() const
{
    const CFrame* frame = getFrame();
    // Without a frame, the button never counts as held.
    return frame && frame->getTicks() - pressedAt < hold;
}

void CKickButton::press()
{
    pressedAt = getFrame() ? getFrame()->getTicks() : 0;
    hold = holdTime();
    // The edit opened here stays open until finishRelease calls endEdit.
    beginEdit();
    setValue (getMax());
    reportIfDirty();
}

CMouseEventResult CKickButton::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    pressDown();
    return kMouseEventHandled;
}

void CKickButton::pressDown()
{
    mouseDown = true;
    // The host has yet to see the last press stand: this one follows once it was released.
    if (releasePending)
        pressAgain = true;
    else
        press();
}

int32 CKickButton::onKeyDown (VstKeyCode& key)
{
    if ((key.virt != VKEY_RETURN && key.virt != VKEY_ENTER) || key.modifier != 0)
        return -1;
    if (mouseDown)
        return 1; // the mouse holds it already
    // A key press goes down and is let go at once, while letGo keeps the value at maximum until
    // the hold time has passed.
    pressDown();
    letGo();
    return 1;
}

CMouseEventResult CKickButton::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (!mouseDown)
        return kMouseEventNotHandled;
    // Moves change nothing until the hold has passed, so every press stays at maximum for at least
    // the hold time.
    if (buttons.isLeftButton() && !releasePending && !holding())
    {
        setValue (getViewSize().pointInside (where) ? getMax() : getMin());
        reportIfDirty();
    }
    return kMouseEventHandled;
}

void CKickButton::letGo()
{
    if (!mouseDown)
        return;
    mouseDown = false;
    if (!releasePending)
        releaseWhenHeld();
}

void CKickButton::releaseWhenHeld()
{
    CFrame* frame = getFrame();
    if (getValue() != getMax() || !holding())
    {
        finishRelease();
        return;
    }
    // Example: hold 100 and a press at tick 1000, released at 1030, fire the timer in 70 ms.
    const auto remaining = static_cast<uint32> (hold - (frame->getTicks() - pressedAt));
    // The timer is rebuilt only when the frame has changed.
    if (!releaseTimer || timerFrame != frame)
    {
        releaseTimer = std::make_unique<CVSTGUITimer> (frame, remaining,
                                                       [this] (CVSTGUITimer*) { finishRelease(); });
        timerFrame = frame;
    }
    releaseTimer->setInterval (remaining);
    releaseTimer->start();
    releasePending = true;
}

void CKickButton::finishRelease()
{
    // May run inside the timer's own callback: the timer stays alive.
    releasePending = false;
    if (releaseTimer)
        releaseTimer->stop();
    setValue (getMin());
    reportIfDirty();
    endEdit();
    // A press queued during the pending release starts now, and if the mouse is already up its
    // release is scheduled straight away.
    if (pressAgain)
    {
        pressAgain = false;
        press();
        if (!mouseDown)
            releaseWhenHeld();
    }
}

void CKickButton::cancel()
{
    // Gone or hidden: released at once, so that no press stays open in the host.
    pressAgain = false;
    // Pending presses are dropped; an open press is closed at once through finishRelease.
    if (!mouseDown && !releasePending)
        return;
    mouseDown = false;
    finishRelease();
}

CMouseEventResult CKickButton::onMouseUp (CPoint&, const CButtonState&)
{
    letGo();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel()
{
    cancel();
    return kMouseEventHandled;
}

void CKickButton::cancelInteraction()
{
    cancel();
    CControl::cancelInteraction();
}

bool CKickButton::removed (CViewContainer* parent)
{
    cancel();
    return CControl::removed (parent);
}

} // namespace VSTGUI
