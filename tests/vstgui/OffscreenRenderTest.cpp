// Headless rendering of a small description: probed pixels show the expected bitmap frames at 1x
// and 2x.
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{

// One 100 by 60 template holds a button at 10,10, a three-frame knob at 40,10 and a 60-LED
// vertical meter along x 70..80. The background and button have 2x variants; the knob and meter
// have only 1x bitmaps.
const char* kPanel = R"({"vstgui-ui-description": {
  "bitmaps": {
    "back": {"path": "back.png"}, "back#2x": {"path": "back_2x.png", "scale-factor": "2"},
    "button": {"path": "button.png"}, "button#2x": {"path": "button_2x.png", "scale-factor": "2"},
    "knob": {"path": "knob.png"},
    "vu_on": {"path": "vu_on.png"}, "vu_off": {"path": "vu_off.png"}
  },
  "control-tags": {"Duck": "6", "Level": "12", "Meter": "67"},
  "templates": {
    "view": {"attributes": {"size": "100, 60", "bitmap": "back"}, "children": {
      "COnOffButton": {"attributes": {"origin": "10, 10", "size": "20, 20", "bitmap": "button", "control-tag": "Duck"}},
      "CAnimKnob": {"attributes": {"origin": "40, 10", "size": "20, 20", "bitmap": "knob", "control-tag": "Level",
                    "sub-pixmaps": "3", "height-of-one-image": "20"}},
      "CVuMeter": {"attributes": {"origin": "70, 0", "size": "10, 60", "bitmap": "vu_on", "off-bitmap": "vu_off",
                   "num-led": "60", "orientation": "vertical", "decrease-step-value": "1", "control-tag": "Meter"}}
    }}
  }
}})";

// The 1x and 2x bitmaps are filled with distinct colours, so a probed pixel shows which scale's
// bitmap and which frame was drawn. The knob and meter colours are the same at both scales.
const CColor kBack1{10, 20, 30}, kBack2{40, 50, 60};
const CColor kOff1{200, 0, 0}, kOn1{0, 200, 0}, kOff2{200, 0, 200}, kOn2{0, 200, 200};
const CColor kK0{255, 255, 0}, kK1{0, 255, 255}, kK2{255, 0, 255};
const CColor kVuOn{250, 250, 250}, kVuOff{5, 5, 5};

struct Panel
{
    explicit Panel (double scale)
    {
        using TestSupport::addResource, TestSupport::makeStripPng;
        // The button strip carries two colours, which the test probes as its off and on frames;
        // the knob strip carries three colours for its three frames.
        addResource ("BACK.PNG", makeStripPng (100, 60, {kBack1}));
        addResource ("BACK_2X.PNG", makeStripPng (200, 120, {kBack2}));
        addResource ("BUTTON.PNG", makeStripPng (20, 20, {kOff1, kOn1}));
        addResource ("BUTTON_2X.PNG", makeStripPng (40, 40, {kOff2, kOn2}));
        addResource ("KNOB.PNG", makeStripPng (20, 20, {kK0, kK1, kK2}));
        addResource ("VU_ON.PNG", makeStripPng (10, 60, {kVuOn}));
        addResource ("VU_OFF.PNG", makeStripPng (10, 60, {kVuOff}));
        EXPECT_TRUE (desc.parse (kPanel, std::char_traits<char>::length (kPanel)));
        frame = new CFrame (CRect (0, 0, 100, 60));
        CView* root = desc.createView ("view", nullptr);
        EXPECT_NE (root, nullptr);
        frame->addView (root);
        // The offscreen frame is made only once the template's views are in the frame, at the
        // scale the case asks for.
        offscreen = std::make_unique<OffscreenFrame> (frame, scale);
    }
    ~Panel()
    {
        offscreen.reset();
        delete frame;
        // The resources are cleared after the frame is gone, so the next scale's Panel registers
        // its own set from scratch.
        TestSupport::clearResources();
    }
    // Children of the root view in template order: 0 is the button, 1 the knob and 2 the meter.
    CControl* control (std::size_t i) const
    {
        return dynamic_cast<CControl*> (frame->getView (0)->asViewContainer()->getView (i));
    }
    // Converts view coordinates to device pixels by truncating. At 2x, 29.5 becomes pixel 59, the
    // last row of the button's 20..59 span, and 30.2 becomes 60, the first pixel past it. At 1x
    // they become 29 and 30.
    uint32_t at (double x, double y) const
    {
        const double s = offscreen->getScaleFactor();
        return offscreen->getPixel (static_cast<int32> (x * s), static_cast<int32> (y * s));
    }
    UIDescription desc;
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
};

} // namespace

TEST (OffscreenRender, ProbedPixelsShowTheFramesAtBothScales)
{
    using TestSupport::argb;
    const struct
    {
        double scale;
        CColor back, off, on;
    } scales[] = {{1., kBack1, kOff1, kOn1}, {2., kBack2, kOff2, kOn2}};
    for (auto& s : scales)
    {
        SCOPED_TRACE (s.scale);
        Panel p (s.scale);
        ASSERT_TRUE (p.offscreen->render());
        EXPECT_EQ (p.offscreen->getPixelWidth(), static_cast<int32> (100 * s.scale));
        EXPECT_EQ (p.at (2, 2), argb (s.back));
        EXPECT_EQ (p.at (15, 15), argb (s.off));
        EXPECT_EQ (p.at (29.5, 29.5), argb (s.off)); // the last pixel of the button, no bleeding
        EXPECT_EQ (p.at (30.2, 30.2), argb (s.back));
        // The knob shows its first frame at value 0, in the same colour at both scales because it
        // has only a 1x bitmap.
        EXPECT_EQ (p.at (45, 15), argb (kK0));
        p.control (0)->setValue (1.f);
        p.control (1)->setValueNormalized (0.5f);
        p.control (2)->setValueNormalized (0.25f);
        ASSERT_TRUE (p.offscreen->render());
        EXPECT_EQ (p.at (15, 15), argb (s.on));
        // Half of the knob's range selects the middle of its three frames.
        EXPECT_EQ (p.at (45, 15), argb (kK1));
        EXPECT_EQ (p.at (75, 59), argb (kVuOn)); // 15 of 60 LEDs lit from the bottom
        // The lit part runs from y 45 to 60. At 1x, 45.2 and 44.8 fall on rows 45 and 44; at 2x
        // they fall on rows 90 and 89, either side of the boundary at row 90.
        EXPECT_EQ (p.at (75, 45.2), argb (kVuOn));
        EXPECT_EQ (p.at (75, 44.8), argb (kVuOff));
        p.control (1)->setValueNormalized (1.f);
        ASSERT_TRUE (p.offscreen->render());
        EXPECT_EQ (p.at (45, 15), argb (kK2));
    }
}
