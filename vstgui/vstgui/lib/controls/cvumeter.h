// Stand-in for VSTGUI's CVuMeter: an "on" picture revealed over an "off" picture, LED by LED.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

class CVuMeter : public CControl
{
public:
    // The style is kHorizontal or kVertical, the flags sliders use too.
    CVuMeter (const CRect& size, CBitmapRef onBitmap, CBitmapRef offBitmap, int32 nbLed,
              int32 style = kVertical);

    void setOffBitmap (const CBitmapRef& b)
    {
        offBitmap = b;
        invalid();
    }
    void setNbLed (int32 n)
    {
        nbLed = n > 0 ? n : 1;
        invalid();
    }
    void setStyle (int32 s)
    {
        style = s;
        invalid();
    }
    int32 getStyle() const { return style; }
    // How far the shown value may fall in one update; 1 lets it fall at once.
    void setDecreaseStepValue (float v) { decreaseValue = v; }

    void setValue (float val) override;
    // Pixels lit for the current value along the meter's axis.
    CCoord getLitLength() const;
    void draw (CDrawContext* context) override;

private:
    CBitmapRef offBitmap;
    int32 nbLed;
    int32 style;
    float decreaseValue{0.1f};
};

} // namespace VSTGUI
