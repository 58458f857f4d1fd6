// Stand-in for VSTGUI's CAnimationSplashScreen: a click shows a picture over the editor, a click
// hides it.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

class CAnimationSplashScreen : public CControl
{
public:
    CAnimationSplashScreen (const CRect& size, int32 tag, CBitmapRef background,
                            CBitmapRef splashBitmap);
    ~CAnimationSplashScreen() override;

    void setSplashBitmap (const CBitmapRef& b) { splashBitmap = b; }
    CBitmap* getSplashBitmap() const { return splashBitmap.get(); }
    void setSplashRect (const CRect& r) { splashRect = r; }
    const CRect& getSplashRect() const { return splashRect; }
    // Index 0 fades the picture in and out; the time is that of each fade.
    void setAnimationIndex (uint32 i) { animationIndex = i; }
    void setAnimationTime (uint32 ms) { animationTime = ms; }
    uint32 getAnimationTime() const { return animationTime; }

    void openSplash();
    void closeSplash();

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    void cancelInteraction() override;
    bool removed (CViewContainer* parent) override;

private:
    friend class SplashOverlay;
    CBitmapRef splashBitmap;
    CRect splashRect;
    uint32 animationIndex{0};
    uint32 animationTime{500};
    CView* splash{nullptr};
};

} // namespace VSTGUI
