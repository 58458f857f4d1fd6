// Knob dragging (linear, circular, relative circular), wheel steps and strip drawing.
#include "cknob.h"
#include "../cdrawcontext.h"
#include "../cviewcontainer.h"
#include "ctextedit.h"

#include <cmath>

namespace VSTGUI
{

namespace
{
// The mode is shared by every knob; each press copies it into dragMode, so a change in the middle
// of a drag leaves that drag alone.
int32 gKnobMode = kCircularMode;
constexpr float kPi = 3.14159265358979f;
} // namespace

void CKnobBase::setKnobMode (int32 mode)
{
    // Values outside the three known modes are ignored.
    if (mode >= kCircularMode && mode <= kLinearMode)
        gKnobMode = mode;
}
int32 CKnobBase::getKnobMode()
{
    return gKnobMode;
}

// The default arc starts at 3π/4, which is lower left because screen y grows downward, and sweeps
// 3π/2 to π/4 at the lower right, leaving the dead zone at the bottom.
CKnobBase::CKnobBase (const CRect& size, IControlListener* l, int32 t, CBitmapRef background)
    : CControl (size, l, t, std::move (background)), startAngle (3.f * kPi / 4.f),
      rangeAngle (3.f * kPi / 2.f)
{
}

float CKnobBase::angleOf (const CPoint& where) const
{
    const CPoint c = getViewSize().getCenter();
    // With y growing downward, atan2 gives clockwise angles; negative results are moved into [0,
    // 2π).
    float a = std::atan2 (static_cast<float> (where.y - c.y), static_cast<float> (where.x - c.x));
    if (a < 0)
        a += 2 * kPi;
    return a;
}

float CKnobBase::valueFromPoint (const CPoint& where) const
{
    // With no arc to map onto, the current value is kept.
    if (rangeAngle == 0.f)
        return getValueNormalized();
    // The angle is measured from the start of the arc and wrapped into [0, 2π).
    float rel = angleOf (where) - startAngle;
    while (rel < 0)
        rel += 2 * kPi;
    while (rel >= 2 * kPi)
        rel -= 2 * kPi;
    if (rel > rangeAngle)
    {
        // In the dead zone: snap to the nearer end.
        const float pastEnd = rel - rangeAngle;
        const float beforeStart = 2 * kPi - rel;
        // With the default arc, a pointer slightly right of straight down, at π/2 − 0.1, gives rel
        // = 7π/4 − 0.1, which is nearer the end, so 1. A tie, such as straight down, gives 0.
        return pastEnd < beforeStart ? 1.f : 0.f;
    }
    return rel / rangeAngle;
}

bool CKnobBase::pressIsOnField (const CPoint& where) const
{
    auto* parent = getParentView();
    if (!parent)
        return false;
    bool drawnOver = false;
    // Only visible text edits that come after this knob in the parent's child list are checked,
    // and only if they contain the point.
    for (CView* v : parent->getChildren())
    {
        if (v == this)
            drawnOver = true;
        else if (drawnOver && v->isVisible() && dynamic_cast<CTextEdit*> (v) &&
                 v->getViewSize().pointInside (where))
            return true;
    }
    return false;
}

CMouseEventResult CKnobBase::onMouseDown (CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A default-value click is finished at the press, so no drag is needed.
    if (checkDefaultValue (buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragging = true;
    dragMode = gKnobMode;
    // Shift held at the press starts the drag in fine mode.
    dragFine = (buttons.getModifierState() & kShift) != 0;
    dragStart = where;
    dragStartValue = getValueNormalized();
    dragLastAngle = angleOf (where);
    // The field sits near the centre: its angle says nothing of where the user wants the knob.
    dragFromField = pressIsOnField (where);
    dragEditing = !dragFromField;
    if (dragEditing)
        beginEdit();
    // Circular mode jumps to the pointer at the press, but not when the press landed on a value
    // field.
    if (dragMode == kCircularMode && !dragFromField)
    {
        setValueNormalized (valueFromPoint (where));
        reportIfDirty();
    }
    return kMouseEventHandled;
}

void CKnobBase::followDrag (const CPoint& where, bool fine)
{
    // From the field, circular mode turns the knob by the angle the pointer sweeps, as relative
    // circular mode does: following the pointer's own angle would jump to the field's.
    const int32 mode = dragFromField && dragMode == kCircularMode ? kRelativCircularMode : dragMode;
    switch (mode)
    {
    case kLinearMode:
    {
        // When Shift is pressed or released mid-drag, the start point and value are reset, so
        // changing the scale does not make the value jump.
        if (fine != dragFine)
        {
            dragFine = fine;
            dragStart = where;
            dragStartValue = getValueNormalized();
        }
        // Moving up or right both raise the value. With knobRange 200, 30 px adds 0.15, or 0.1 in
        // fine mode when zoomFactor 1.5 makes the range 300.
        const CCoord diff = (dragStart.y - where.y) + (where.x - dragStart.x);
        const CCoord range = fine ? knobRange * zoomFactor : knobRange;
        setValueNormalized (dragStartValue + static_cast<float> (diff / range));
        break;
    }
    case kCircularMode:
        setValueNormalized (valueFromPoint (where));
        break;
    case kRelativCircularMode:
    {
        const float a = angleOf (where);
        float d = a - dragLastAngle;
        // The step is taken the short way across the 0/2π seam: a move from 6.2 to 0.1 rad gives
        // −6.1, which becomes about +0.18.
        if (d > kPi)
            d -= 2 * kPi;
        if (d < -kPi)
            d += 2 * kPi;
        dragLastAngle = a;
        if (rangeAngle != 0.f)
            setValueNormalized (getValueNormalized() + d / rangeAngle);
        break;
    }
    }
}

CMouseEventResult CKnobBase::onMouseMoved (CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    if (!dragEditing)
    {
        // After a press on the field, moves under 3 px on both axes are ignored; the first larger
        // move opens the edit and starts following.
        if (std::abs (where.x - dragStart.x) < kFieldDragThreshold &&
            std::abs (where.y - dragStart.y) < kFieldDragThreshold)
            return kMouseEventHandled;
        dragEditing = true;
        beginEdit();
    }
    followDrag (where, (buttons.getModifierState() & kShift) != 0);
    reportIfDirty();
    return kMouseEventHandled;
}

CMouseEventResult CKnobBase::onMouseUp (CPoint&, const CButtonState&)
{
    // Releasing the button ends the drag the same way a cancel does.
    return onMouseCancel();
}

CMouseEventResult CKnobBase::onMouseCancel()
{
    if (dragging)
    {
        dragging = false;
        // endEdit is called only if an edit actually began, which keeps begin and end paired for
        // presses on the field.
        if (dragEditing)
            endEdit();
        dragEditing = false;
    }
    return kMouseEventHandled;
}

void CKnobBase::cancelInteraction()
{
    onMouseCancel();
    // Ends the drag first, then any open wheel gesture.
    CControl::cancelInteraction();
}

void CKnobBase::onMouseWheelEvent (MouseWheelEvent& event)
{
    const double distance = event.deltaY;
    if (distance == 0.)
        return;
    onMouseWheelEditing (this);
    // The step is taken on the normalized value: wheelInc 0.1 and a delta of 1 give 0.1, or 0.01
    // with the zoom modifier held.
    float step = getWheelInc() * static_cast<float> (distance);
    if (event.modifiers.has (kZoomModifier))
        step *= 0.1f;
    setValueNormalized (getValueNormalized() + step);
    reportIfDirty();
    event.consumed = true;
}

CAnimKnob::CAnimKnob (const CRect& size, IControlListener* l, int32 t, int32 n, CCoord h,
                      CBitmapRef background, const CPoint& off)
    : CKnobBase (size, l, t, std::move (background)), subPixmaps (n > 0 ? n : 1),
      heightOfOneImage (h), offset (off)
{
}

int32 CAnimKnob::getFrameIndex() const
{
    float v = getValueNormalized();
    if (inverseBitmap)
        v = 1.f - v;
    // Rounds to the nearest frame: with 5 frames, 0.6 gives 0.6 * 4 + 0.5 = 2.9, so frame 2, and
    // 0.65 gives 3.1, so frame 3; inverseBitmap flips the order.
    const auto i = static_cast<int32> (std::floor (v * float (subPixmaps - 1) + 0.5f));
    return std::clamp (i, int32 (0), subPixmaps - 1);
}

void CAnimKnob::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
    {
        // A frame height of zero or less falls back to the view's height, which suits a strip with
        // one frame per view height.
        const CCoord h = heightOfOneImage > 0 ? heightOfOneImage : getViewSize().getHeight();
        // Frames are stacked vertically, so frame i starts at offset.y + i * h within the bitmap.
        context->drawBitmap (*b, getViewSize(), CPoint (offset.x, offset.y + getFrameIndex() * h));
    }
    // Marking the knob clean records the drawn value, which is what isDirty compares against.
    setDirty (false);
}

} // namespace VSTGUI
