// Value handling, edit brackets and the wheel gesture shared by every control.
#include "ccontrol.h"
#include "../cframe.h"
#include "../cvstguitimer.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

ModifierKey CControl::kZoomModifier = ModifierKey::Shift;
int32 CControl::kDefaultValueModifier = kControl;

CControl::CControl (const CRect& size, IControlListener* l, int32 t, CBitmapRef background)
    : CView (size), tag (t), listener (l)
{
    if (background)
        setBackground (background);
}

CControl::~CControl() = default;

// Non-finite input (NaN or infinity) is dropped and the old value kept; clamping between the
// smaller and larger bound also holds a reversed range, so vmin 1 with vmax 0 still keeps the
// value in [0, 1].
void CControl::setValue (float val)
{
    if (!std::isfinite (val))
        return;
    value = std::clamp (val, std::min (vmin, vmax), std::max (vmin, vmax));
}

void CControl::setValueNormalized (float val)
{
    if (!std::isfinite (val))
        return;
    val = std::clamp (val, 0.f, 1.f);
    // Maps [0, 1] linearly onto the range: with vmin 20 and vmax 100, 0.25 gives 20 + 0.25 * 80 =
    // 40; with a reversed range of 1 to 0, 0.25 gives 0.75.
    setValue (vmin + val * (vmax - vmin));
}

float CControl::getValueNormalized() const
{
    const float range = vmax - vmin;
    // When min equals max there is no range to divide by, so the answer is 0.
    if (range == 0.f)
        return 0.f;
    return std::clamp ((value - vmin) / range, 0.f, 1.f);
}

void CControl::setMin (float val)
{
    vmin = val;
    // Calling the virtual setValue again pulls the current value into the new bounds.
    setValue (value);
}

void CControl::setMax (float val)
{
    vmax = val;
    setValue (value);
}

void CControl::setTag (int32 val)
{
    // The listener hears about the change both before and after the tag is switched.
    if (listener)
        listener->controlTagWillChange (this);
    tag = val;
    if (listener)
        listener->controlTagDidChange (this);
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged (this);
}

void CControl::beginEdit()
{
    // Only the step from zero to one open edit reaches the listener; nested begins just raise the
    // count.
    if (editing++ == 0 && listener)
        listener->controlBeginEdit (this);
}

void CControl::endEdit()
{
    // An endEdit without a matching begin is ignored, so the count never goes below zero.
    if (editing == 0)
        return;
    if (--editing == 0 && listener)
        listener->controlEndEdit (this);
}

bool CControl::isDirty() const
{
    // oldValue starts at 1 and value at 0, so a new control is dirty until it is first marked
    // clean.
    return value != oldValue || CView::isDirty();
}

void CControl::setDirty (bool state)
{
    CView::setDirty (state);
    // Marking the control clean records the value as drawn, so a later isDirty asks whether the
    // value moved since that draw.
    if (!state)
        oldValue = value;
}

void CControl::reportIfDirty()
{
    if (isDirty())
    {
        invalid();
        valueChanged();
    }
}

bool CControl::checkDefaultValue (const CButtonState& buttons)
{
    // Only a left click with the modifier bits held qualifies; the reset is wrapped in its own
    // begin and end edit.
    if (!buttons.isLeftButton() || (buttons.getModifierState() & kDefaultValueModifier) == 0)
        return false;
    beginEdit();
    setValue (defaultValue);
    reportIfDirty();
    endEdit();
    return true;
}

void CControl::onMouseWheelEditing (CControl* control)
{
    if (!control || !control->getFrame())
        return;
    // The timer is tied to a frame, so it is made on the first step and made again when the
    // control is in another frame; any open gesture is closed first.
    if (!control->wheelEditTimer || control->wheelEditFrame != control->getFrame())
    {
        control->endWheelEdit();
        control->wheelEditFrame = control->getFrame();
        control->wheelEditTimer =
            std::make_unique<CVSTGUITimer> (control->getFrame(), kWheelEditTimeoutMs,
                                            [control] (CVSTGUITimer*) { control->endWheelEdit(); });
    }
    if (!control->wheelEditOpen)
    {
        control->wheelEditOpen = true;
        control->beginEdit();
    }
    // Each step restarts the countdown, so the gesture ends kWheelEditTimeoutMs after the last
    // step.
    control->wheelEditTimer->start(); // restarts the timeout
}

void CControl::endWheelEdit()
{
    // The timer stays alive: this may run inside its own callback.
    if (wheelEditTimer)
        wheelEditTimer->stop();
    // The open flag lets the timer, cancelling and removal all call this while endEdit runs only
    // once per gesture.
    if (!wheelEditOpen)
        return;
    wheelEditOpen = false;
    endEdit();
}

void CControl::cancelInteraction()
{
    endWheelEdit();
}

bool CControl::removed (CViewContainer* parent)
{
    // An open wheel gesture is closed before removal, so the listener hears its end while the
    // control is still attached.
    endWheelEdit();
    return CView::removed (parent);
}

} // namespace VSTGUI
