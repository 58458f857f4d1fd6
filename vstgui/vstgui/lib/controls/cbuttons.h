// Stand-in for VSTGUI's buttons: the on/off switch and the kick (momentary) button.
#pragma once

#include "ccontrol.h"

#include <functional>
#include <memory>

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
    // Return toggles the focused button, as a click does.
    int32 onKeyDown (VstKeyCode& key) override;
    void onMouseWheelEvent (MouseWheelEvent&) override {}

private:
    void toggle();
};

// Normal above pressed; max while held down inside, min again after the release. A press
// stands at least the hold time before the release reaches the listener, and the button looks
// pressed meanwhile: a host that passes only a block's last value would otherwise see a quick
// click's press and release in one block, and only the release.
class CKickButton : public CControl
{
public:
    CKickButton (const CRect& size, IControlListener* listener, int32 tag, CCoord heightOfOneImage,
                 CBitmapRef background, const CPoint& offset = CPoint (0, 0));
    ~CKickButton() override;

    void setHeightOfOneImage (CCoord h)
    {
        heightOfOneImage = h;
        invalid();
    }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

    // The hold is the longer of kMinimumHoldMs and what the source answers at the press.
    static constexpr uint32 kMinimumHoldMs = 50;
    void setHoldSource (std::function<uint32()> source) { holdSource = std::move (source); }
    uint32 holdTime() const;

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    // Return is a click on the focused button: a press that stands its hold, then the release.
    int32 onKeyDown (VstKeyCode& key) override;
    void cancelInteraction() override;
    bool removed (CViewContainer* parent) override;

private:
    void pressDown();
    void press();
    // The mouse let go: the release now, or when the hold is over.
    void letGo();
    void releaseWhenHeld();
    void finishRelease();
    void cancel();
    bool holding() const;

    CCoord heightOfOneImage;
    CPoint offset;
    std::function<uint32()> holdSource;
    bool mouseDown{false};
    bool releasePending{false};
    bool pressAgain{false}; // a press came while the last one was still held
    uint64_t pressedAt{0};
    uint32 hold{kMinimumHoldMs};
    std::unique_ptr<CVSTGUITimer> releaseTimer;
    CFrame* timerFrame{nullptr};
};

} // namespace VSTGUI
