// Stand-in for VSTGUI's sliders: a handle picture moved over a background along one axis.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

class CSlider : public CControl
{
public:
    enum Mode
    {
        kTouchMode,
        kRelativeTouchMode,
        kFreeClickMode,
        kRampMode,
        kUseGlobal,
    };

    CSlider (const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
             CBitmapRef handle, CBitmapRef background, const CPoint& offset = CPoint (0, 0),
             int32 style = kLeft | kHorizontal);

    void setStyle (int32 s)
    {
        style = s;
        invalid();
    }
    int32 getStyle() const { return style; }
    bool isStyleHorizontal() const { return (style & kHorizontal) != 0; }
    // A horizontal slider runs right to left with kRight, a vertical one top to bottom with kTop.
    bool isInverseStyle() const;

    // A slider in "use global" mode drags as in free click mode.
    void setMode (Mode m) { mode = m; }

    void setHandle (const CBitmapRef& h);
    CBitmap* getHandle() const { return handle.get(); }
    void setOffsetHandle (const CPoint& p)
    {
        offsetHandle = p;
        invalid();
    }
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setOffset (const CPoint& p)
    {
        offset = p;
        invalid();
    }
    const CPoint& getOffset() const { return offset; }
    void setZoomFactor (float f) { zoomFactor = f > 0.f ? f : 1.f; }
    float getZoomFactor() const { return zoomFactor; }

    // Where the handle is drawn for the current value, in the parent's coordinates.
    CRect getHandleRect() const;

    void draw (CDrawContext* context) override;
    // Vertical sliders stacked exactly over one another keep every visible handle grabbable: a
    // press within kStackedGrabMargin pixels of the handle of a slider lying beneath this one
    // goes to that slider; everywhere else this one, on top, takes it.
    bool hitTest (const CPoint& where, const CButtonState& buttons = -1) override;
    static constexpr CCoord kStackedGrabMargin = 3;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    void onMouseWheelEvent (MouseWheelEvent& event) override;
    void cancelInteraction() override;

protected:
    bool yieldsToSliderBeneath (CPoint where) const;
    CCoord handleTravel() const; // pixels the handle can move
    CCoord handleLength() const;

    CBitmapRef handle;
    CPoint offset;
    CPoint offsetHandle;
    int32 style;
    Mode mode{kUseGlobal};
    float zoomFactor{10.f};
    int32 minPos;
    int32 maxPos;

    bool dragging{false};
    bool dragFine{false};
    CPoint dragStart;
    float dragStartValue{0.f};
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider (const CRect& size, IControlListener* l, int32 t, int32 iMinXPos,
                       int32 iMaxXPos, CBitmapRef h, CBitmapRef background,
                       const CPoint& off = CPoint (0, 0), int32 st = kLeft)
        : CSlider (size, l, t, iMinXPos, iMaxXPos, std::move (h), std::move (background), off,
                   st | kHorizontal)
    {
    }
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider (const CRect& size, IControlListener* l, int32 t, int32 iMinYPos,
                     int32 iMaxYPos, CBitmapRef h, CBitmapRef background,
                     const CPoint& off = CPoint (0, 0), int32 st = kBottom)
        : CSlider (size, l, t, iMinYPos, iMaxYPos, std::move (h), std::move (background), off,
                   st | kVertical)
    {
    }
};

// Rounds a value's position so that equal values always land on the same pixel.
inline CCoord valueToPixel (float normalized, CCoord range)
{
    return static_cast<CCoord> (static_cast<int64_t> (normalized * range + 1e-4));
}

} // namespace VSTGUI
