// Switch containers: which template a value shows, each built once, fades, and gestures closed on
// hide.
#include "vstgui/uidescription/uiviewswitchcontainer.h"
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cslider.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"
#include "vstgui/uidescription/uidescription.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{

// A 60x60 switch shows "time", a vertical slider tagged 28 with a 0.1 wheel step, or the empty
// "note". It is driven by Sync (20) and fades linearly over 50 ms.
const char* kSwitch = R"({"vstgui-ui-description": {
  "control-tags": {"Sync": "20", "Time": "28"},
  "templates": {
    "view": {"attributes": {"size": "100, 100"}, "children": {
      "UIViewSwitchContainer": {"attributes": {"origin": "0, 0", "size": "60, 60",
        "template-names": "time, note", "template-switch-control": "Sync",
        "animation-style": "fade", "animation-timing-function": "linear", "animation-time": "50"}}}},
    "time": {"attributes": {"size": "60, 60"}, "children": {
      "CSlider": {"attributes": {"origin": "0, 0", "size": "60, 60", "control-tag": "Time",
        "orientation": "vertical", "wheel-inc-value": "0.1"}}}},
    "note": {"attributes": {"size": "60, 60"}}
  }
}})";

// Builds the description into a 100x100 frame drawn offscreen, then finds the switch and the
// slider in the first template, whose events go to rec.
struct Editor
{
    Editor()
    {
        EXPECT_TRUE (desc.parse (kSwitch, std::char_traits<char>::length (kSwitch)));
        frame = new CFrame (CRect (0, 0, 100, 100));
        frame->addView (desc.createView ("view", nullptr));
        offscreen = std::make_unique<OffscreenFrame> (frame, 1.);
        sw = dynamic_cast<UIViewSwitchContainer*> (
            frame->getView (0)->asViewContainer()->getView (0));
        slider = dynamic_cast<CSlider*> (sw->getView (0)->asViewContainer()->getView (0));
        slider->setListener (&rec);
    }
    // Detaches the listener first, then tears down in reverse order of construction: the offscreen
    // frame before the frame it wraps.
    ~Editor()
    {
        slider->setListener (nullptr);
        offscreen.reset();
        delete frame;
    }
    UIDescription desc;
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
    UIViewSwitchContainer* sw;
    CSlider* slider;
    TestSupport::Recorder rec;
};

} // namespace

// Per the table, the value picks one of count equal bins: 1/3 of 4 is 1.33, so bin 1. Values at or
// past the top, such as 1.0 or INFINITY, go to the last bin; negatives and NaN go to bin 0; a
// count of 0 or 1 always gives 0.
TEST (UIViewSwitchContainer, IndexForValueInEqualBins)
{
    const struct
    {
        float v;
        int32 count, expected;
    } cases[] = {
        {0.f, 2, 0},     {0.4999f, 2, 0}, {0.5f, 2, 1},    {1.f, 2, 1},     {0.f, 4, 0},
        {0.2499f, 4, 0}, {0.25f, 4, 1},   {1.f / 3, 4, 1}, {2.f / 3, 4, 2}, {0.75f, 4, 3},
        {1.f, 4, 3},     {-1.f, 2, 0},    {2.f, 4, 3},     {NAN, 2, 0},     {INFINITY, 2, 1},
        {0.5f, 0, 0},    {0.5f, 1, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ (UIViewSwitchContainer::indexForValue (c.v, c.count), c.expected)
            << c.v << " of " << c.count;
}

TEST (UIViewSwitchContainer, BuildsEachTemplateOnceAndFades)
{
    Editor e;
    ASSERT_NE (e.sw, nullptr);
    ASSERT_EQ (e.sw->getSwitchControlTag(), 20);
    // Both templates exist from the start; switching only changes which one is shown.
    ASSERT_EQ (e.sw->getNbViews(), 2u);
    CView* time = e.sw->getView (0);
    CView* note = e.sw->getView (1);
    EXPECT_TRUE (time->isVisible());
    EXPECT_FALSE (note->isVisible());

    e.sw->setSwitchValue (1.f);
    // At 16 ms of the 50 ms fade both views are visible and note is partly transparent.
    e.offscreen->advance (16);
    EXPECT_TRUE (time->isVisible()); // fading out
    EXPECT_TRUE (note->isVisible());
    EXPECT_GT (note->getAlphaValue(), 0.f);
    EXPECT_LT (note->getAlphaValue(), 1.f);
    // After 64 ms in all the fade is over and the old view is hidden.
    e.offscreen->advance (48);
    EXPECT_FALSE (time->isVisible());
    EXPECT_FLOAT_EQ (note->getAlphaValue(), 1.f);

    // Back and forth within a fade: the same views, and the last choice wins.
    e.sw->setSwitchValue (0.f);
    // The reversal comes in the middle of a fade, and another switch follows before it ends.
    e.offscreen->advance (16);
    e.sw->setSwitchValue (1.f);
    e.offscreen->advance (100);
    // The same pointers show that no template was built again.
    EXPECT_EQ (e.sw->getView (0), time);
    EXPECT_EQ (e.sw->getView (1), note);
    EXPECT_FALSE (time->isVisible());
    EXPECT_TRUE (note->isVisible());
    EXPECT_FLOAT_EQ (note->getAlphaValue(), 1.f);
}

TEST (UIViewSwitchContainer, HidingAControlEndsItsGesture)
{
    // A drag, then a wheel gesture: the switch away closes each at once, and the mouse is free.
    {
        Editor e;
        // A press at (30, 30) and a move 10 pixels up raise the vertical slider's value and give
        // it the mouse capture.
        e.frame->platformOnMouseDown (CPoint (30, 30), kLButton);
        e.frame->platformOnMouseMoved (CPoint (30, 20), kLButton);
        ASSERT_EQ (e.frame->getMouseCaptureView(), e.slider);
        const float dragged = e.slider->getValue();
        EXPECT_GT (dragged, 0.f);
        // Hiding the slider releases the capture and sends end 28 at once.
        e.sw->setSwitchValue (1.f);
        EXPECT_EQ (e.frame->getMouseCaptureView(), nullptr);
        ASSERT_FALSE (e.rec.events.empty());
        EXPECT_EQ (e.rec.events.front(), "begin 28");
        EXPECT_EQ (e.rec.events.back(), "end 28");
        // Later moves and the release must add no events and leave the value as it was.
        const auto count = e.rec.events.size();
        e.frame->platformOnMouseMoved (CPoint (30, 0), kLButton);
        e.frame->platformOnMouseUp (CPoint (30, 0), kLButton);
        EXPECT_EQ (e.rec.events.size(), count);
        EXPECT_EQ (e.slider->getValue(), dragged);
    }
    {
        Editor e;
        // One wheel step opens a gesture and changes the value with no matching end yet.
        EXPECT_TRUE (e.offscreen->wheel (CPoint (30, 30), 0, 1));
        EXPECT_EQ (e.rec.events, (std::vector<std::string>{"begin 28", "value 28"}));
        e.sw->setSwitchValue (1.f);
        EXPECT_EQ (e.rec.events.back(), "end 28");
        // 600 ms lets the wheel gesture's own timeout run; the count stays at three, so no second
        // end is sent.
        e.offscreen->advance (600); // the timeout finds nothing left to end
        EXPECT_EQ (e.rec.events.size(), 3u);
    }
    {
        // Closing the frame mid-drag closes the gesture too.
        Editor e;
        e.frame->platformOnMouseDown (CPoint (30, 30), kLButton);
        // Closing the frame sends end 28 for the open drag.
        e.frame->close();
        EXPECT_EQ (e.rec.events, (std::vector<std::string>{"begin 28", "end 28"}));
    }
}
