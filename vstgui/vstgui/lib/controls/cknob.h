// Stand-in for VSTGUI's knobs: the animated knob, a strip of frames picked by the value.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

// How a knob follows the mouse; the host chooses (IEditController2::setKnobMode).
enum CKnobMode : int32
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

class CKnobBase : public CControl
{
public:
    CKnobBase (const CRect& size, IControlListener* listener, int32 tag, CBitmapRef background);

    // Angles in radians, clockwise on screen from the positive x axis.
    void setStartAngle (float a)
    {
        startAngle = a;
        invalid();
    }
    void setRangeAngle (float a)
    {
        rangeAngle = a;
        invalid();
    }
    void setInsetValue (CCoord v) { inset = v; }
    void setZoomFactor (float f) { zoomFactor = f > 0.f ? f : 1.f; }
    float getZoomFactor() const { return zoomFactor; }
    // Mouse travel, in pixels, for the whole range in linear mode.
    void setKnobRange (CCoord r) { knobRange = r > 0 ? r : 200; }

    static void setKnobMode (int32 mode);
    static int32 getKnobMode();

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    void onMouseWheelEvent (MouseWheelEvent& event) override;
    void cancelInteraction() override;

protected:
    float valueFromPoint (const CPoint& where) const; // circular mode: the value under the mouse
    float angleOf (const CPoint& where) const;
    // Whether the press fell on a value field drawn over the knob, which leaves its presses here.
    bool pressIsOnField (const CPoint& where) const;
    // The turn for the pointer at where, in the gesture's mode.
    void followDrag (const CPoint& where, bool fine);

    float startAngle;
    float rangeAngle;
    CCoord inset{0};
    float zoomFactor{1.5f};
    CCoord knobRange{200};

    bool dragging{false};
    int32 dragMode{kLinearMode};
    bool dragFine{false};
    CPoint dragStart;
    float dragStartValue{0.f};
    float dragLastAngle{0.f};
    // A press on the value field: nothing changes, and no edit begins, until the pointer has
    // really moved, so the clicks of a double click that opens the field leave the value alone.
    bool dragFromField{false};
    bool dragEditing{false};
    static constexpr CCoord kFieldDragThreshold = 3;
};

class CAnimKnob : public CKnobBase
{
public:
    CAnimKnob (const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
               CCoord heightOfOneImage, CBitmapRef background,
               const CPoint& offset = CPoint (0, 0));

    void setNumSubPixmaps (int32 n)
    {
        subPixmaps = n > 0 ? n : 1;
        invalid();
    }
    int32 getNumSubPixmaps() const { return subPixmaps; }
    void setHeightOfOneImage (CCoord h)
    {
        heightOfOneImage = h;
        invalid();
    }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    void setInverseBitmap (bool state)
    {
        inverseBitmap = state;
        invalid();
    }

    // The strip frame shown for the current value.
    int32 getFrameIndex() const;
    void draw (CDrawContext* context) override;

private:
    int32 subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
    bool inverseBitmap{false};
};

} // namespace VSTGUI
