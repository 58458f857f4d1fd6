// The about picture: an overlay that fades in on a click and fades out on the next.
#include "csplashscreen.h"
#include "../cdrawcontext.h"
#include "../cframe.h"

namespace VSTGUI
{

// A frame-sized modal view that draws the owner's splash bitmap in its picture rectangle; owner
// and overlay each clear the other's pointer when one of them goes away.
class SplashOverlay : public CView
{
public:
    SplashOverlay (const CRect& frameSize, const CRect& pictureRect, CAnimationSplashScreen* o)
        : CView (frameSize), picture (pictureRect), owner (o)
    {
    }
    ~SplashOverlay() override
    {
        // Clears the owner's pointer only if that pointer still names this overlay.
        if (owner && owner->splash == this)
            owner->splash = nullptr;
    }
    void draw (CDrawContext* context) override
    {
        if (owner && owner->getSplashBitmap())
            context->drawBitmap (*owner->getSplashBitmap(), picture);
        setDirty (false);
    }
    CMouseEventResult onMouseDown (CPoint&, const CButtonState&) override
    {
        // Any press on the overlay closes it; it never asks for move or up events.
        if (owner)
            owner->closeSplash();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Swallows the wheel so that views under the picture do not scroll while it is shown.
    void onMouseWheelEvent (MouseWheelEvent& event) override { event.consumed = true; }

    CRect picture;
    CAnimationSplashScreen* owner;
    // Set once a close has begun, so a second click does not start a second fade.
    bool closing{false};
};

CAnimationSplashScreen::CAnimationSplashScreen (const CRect& size, int32 t, CBitmapRef background,
                                                CBitmapRef splashB)
    : CControl (size, nullptr, t, std::move (background)), splashBitmap (std::move (splashB))
{
}

CAnimationSplashScreen::~CAnimationSplashScreen()
{
    // The overlay may outlive its owner, for example during a fade-out, so its back-pointer is
    // cleared and its draw and click then do nothing.
    if (splash)
        static_cast<SplashOverlay*> (splash)->owner = nullptr;
}

void CAnimationSplashScreen::openSplash()
{
    auto* frame = getFrame();
    // Does nothing without a frame, while a splash is already shown, or while another modal view
    // is up.
    if (!frame || splash || frame->getModalView())
        return;
    CRect pic = splashRect;
    // An empty splash rectangle means the picture fills the whole frame.
    if (pic.isEmpty())
        pic = CRect (0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight());
    auto* overlay = new SplashOverlay (
        CRect (0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight()), pic, this);
    // When the frame refuses the modal view the overlay is deleted and no state changes.
    if (!frame->setModalView (overlay))
    {
        delete overlay;
        return;
    }
    splash = overlay;
    // The maximum value tells the listener that the splash is open; closeSplash sets the minimum.
    setValue (getMax());
    reportIfDirty();
    if (animationIndex == 0 && animationTime > 0)
    {
        // Starts fully transparent so that the fade runs from 0 up to 1.
        overlay->setAlphaValue (0.f);
        frame->getAnimator()->addAlphaFade (overlay, 1.f, animationTime, frame->getTicks());
    }
}

void CAnimationSplashScreen::closeSplash()
{
    auto* overlay = static_cast<SplashOverlay*> (splash);
    auto* frame = getFrame();
    if (!overlay || overlay->closing)
        return;
    overlay->closing = true;
    setValue (getMin());
    reportIfDirty();
    // Ends the modal view only if the overlay is still the frame's modal view when the fade
    // finishes.
    auto finish = [frame] (CView* v)
    {
        if (frame && frame->getModalView() == v)
            frame->endModalView();
    };
    if (frame && animationIndex == 0 && animationTime > 0)
        frame->getAnimator()->addAlphaFade (overlay, 0.f, animationTime, frame->getTicks(), finish);
    else
        finish (overlay);
}

CMouseEventResult CAnimationSplashScreen::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    openSplash();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CAnimationSplashScreen::cancelInteraction()
{
    // Drops the overlay at once, with no fade, and detaches both pointers first.
    if (auto* overlay = static_cast<SplashOverlay*> (splash))
    {
        overlay->owner = nullptr;
        splash = nullptr;
        if (auto* frame = getFrame(); frame && frame->getModalView() == overlay)
            frame->endModalView();
    }
    CControl::cancelInteraction();
}

bool CAnimationSplashScreen::removed (CViewContainer* parent)
{
    // Leaving the view tree closes any open splash before the base class handles the removal.
    cancelInteraction();
    return CControl::removed (parent);
}

} // namespace VSTGUI
