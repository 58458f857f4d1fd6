// Stand-in for VSTGUI's buttons: the on/off switch and the kick (momentary) button.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

// Two frames stacked vertically, off above on; a click toggles between min and max.
class COnOffButton : public CControl
{
public:
    COnOffButton (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                  CBitmapRef background = nullptr);

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    void onMouseWheelEvent (MouseWheelEvent&) override {}
};

// Normal above pressed; max while held down inside, min again after the release.
class CKickButton : public CControl
{
public:
    CKickButton (const CRect& size, IControlListener* listener, int32 tag, CCoord heightOfOneImage,
                 CBitmapRef background, const CPoint& offset = CPoint (0, 0));

    void setHeightOfOneImage (CCoord h)
    {
        heightOfOneImage = h;
        invalid();
    }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    void cancelInteraction() override;

private:
    void release();

    CCoord heightOfOneImage;
    CPoint offset;
    bool pressed{false};
};

} // namespace VSTGUI
