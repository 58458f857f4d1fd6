// Vertical sliders stacked over one another: a press near the handle of a visible slider beneath
// goes to that slider; everywhere else the slider on top takes it.
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cslider.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewswitchcontainer.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{

// Two line sliders over one area, 100 pixels of travel for a 2-pixel line, the lower one in a
// switch that can hide it, and a read-only horizontal slider between them.
const char* kLines = R"({"vstgui-ui-description": {
  "bitmaps": {"solid": {"path": "solid.png"}, "dotted": {"path": "dotted.png"}, "bar": {"path": "bar.png"}},
  "control-tags": {"Locked": "62", "Attack": "13", "Release": "14", "Time": "64"},
  "templates": {
    "view": {"attributes": {"size": "120, 120"}, "children": {
      "UIViewSwitchContainer": {"attributes": {"origin": "10, 10", "size": "100, 102",
        "template-names": "lower,dummy", "template-switch-control": "Locked", "animation-time": "10"}},
      "CViewContainer": {"attributes": {"origin": "10, 10", "size": "100, 102", "template": "upper"}}}},
    "lower": {"attributes": {"size": "100, 102"}, "children": {
      "CSlider": {"attributes": {"origin": "0, 0", "size": "100, 102", "control-tag": "Release",
        "orientation": "vertical", "handle-bitmap": "dotted"}}}},
    "upper": {"attributes": {"size": "100, 102"}, "children": {
      "CSlider": {"attributes": {"origin": "0, 0", "size": "100, 100", "control-tag": "Time",
        "orientation": "horizontal", "handle-bitmap": "bar", "mouse-enabled": "false"}},
      "CSlider": {"attributes": {"origin": "0, 0", "size": "100, 102", "control-tag": "Attack",
        "orientation": "vertical", "handle-bitmap": "solid"}}}},
    "dummy": {"attributes": {"size": "0, 0"}}
  }
}})";

struct Lines
{
    Lines()
    {
        TestSupport::addResource ("SOLID.PNG",
                                  TestSupport::makeStripPng (100, 2, {CColor{250, 200, 0}}));
        TestSupport::addResource ("DOTTED.PNG",
                                  TestSupport::makeStripPng (100, 2, {CColor{250, 120, 0}}));
        TestSupport::addResource ("BAR.PNG",
                                  TestSupport::makeStripPng (1, 100, {CColor{255, 255, 255}}));
        EXPECT_TRUE (desc.parse (kLines, std::char_traits<char>::length (kLines)))
            << desc.getError();
        frame = new CFrame (CRect (0, 0, 120, 120));
        frame->addView (desc.createView ("view", nullptr));
        offscreen = std::make_unique<OffscreenFrame> (frame, 1.);
        auto* root = frame->getView (0)->asViewContainer();
        sw = dynamic_cast<UIViewSwitchContainer*> (root->getView (0));
        release = dynamic_cast<CSlider*> (sw->getView (0)->asViewContainer()->getView (0));
        attack = dynamic_cast<CSlider*> (root->getView (1)->asViewContainer()->getView (1));
        release->setListener (&rec);
        attack->setListener (&rec);
    }
    ~Lines()
    {
        release->setListener (nullptr);
        attack->setListener (nullptr);
        offscreen.reset();
        delete frame;
        TestSupport::clearResources();
    }
    // The tag of the slider that a press at this height takes, or -1.
    int32 pressed (double y)
    {
        rec.events.clear();
        offscreen->click (CPoint (60, 10 + y));
        for (const auto& e : rec.events)
            if (e.rfind ("begin ", 0) == 0)
                return std::stoi (e.substr (6));
        return -1;
    }
    UIDescription desc;
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
    UIViewSwitchContainer* sw;
    CSlider* release;
    CSlider* attack;
    TestSupport::Recorder rec;
};

// Rows of the area and the line a press there takes, with the attack line at 0.8 (rows 20 and 21)
// and the release line at 0.4 (rows 60 and 61).
constexpr struct
{
    double y;
    int32 tag;
} kRows[] = {
    {60, 14}, {61, 14}, {57, 14}, {64.5, 14}, {56.5, 13},
    {65, 13}, {20, 13}, {90, 13}, {0, 13},    {101, 13},
};

} // namespace

TEST (StackedSliders, APressNearTheLowerLineDragsItElsewhereTheUpperOneTakesIt)
{
    Lines l;
    ASSERT_TRUE (l.sw && l.release && l.attack);
    l.attack->setValueNormalized (0.8f);
    l.release->setValueNormalized (0.4f);
    for (const auto& c : kRows)
        EXPECT_EQ (l.pressed (c.y), c.tag) << "press at row " << c.y;

    // The drag moves the line it took: 10 pixels up of 100 raise the release line by 0.1.
    l.rec.events.clear();
    l.offscreen->drag (CPoint (60, 10 + 61), CPoint (60, 10 + 51));
    EXPECT_NEAR (l.release->getValueNormalized(), 0.5f, 1e-5);
    EXPECT_NEAR (l.attack->getValueNormalized(), 0.8f, 1e-6);
}

TEST (StackedSliders, TheLowerLineWinsWhereBothLinesAreNear)
{
    Lines l;
    l.attack->setValueNormalized (0.4f);
    l.release->setValueNormalized (0.41f);
    EXPECT_EQ (l.pressed (60), 14);
    EXPECT_EQ (l.pressed (75), 13);
}

TEST (StackedSliders, AHiddenOrMouseDisabledLowerLineLeavesEveryPressToTheUpperOne)
{
    Lines l;
    l.attack->setValueNormalized (0.8f);
    l.release->setValueNormalized (0.4f);
    l.sw->setSwitchValue (1.f); // the switch shows nothing in its place
    l.offscreen->advance (50);
    EXPECT_EQ (l.pressed (60), 13);
    l.sw->setSwitchValue (0.f);
    l.offscreen->advance (50);
    EXPECT_EQ (l.pressed (60), 14);
    l.release->setMouseEnabled (false); // as for a read-only parameter
    EXPECT_EQ (l.pressed (60), 13);
}

// A resting pointer shows the tooltip of the line that a press there would take.
TEST (StackedSliders, TheTooltipIsTheOneOfTheLineAPressWouldTake)
{
    Lines l;
    l.attack->setValueNormalized (0.8f);
    l.release->setValueNormalized (0.4f);
    l.attack->setTooltipText ("attack line");
    l.release->setTooltipText ("release line");
    for (const auto& c : kRows)
    {
        l.offscreen->hover (CPoint (115, 115)); // off both lines: no tooltip
        l.offscreen->hover (CPoint (60, 10 + c.y));
        l.offscreen->advance (CFrame::kTooltipDelayMs + 32);
        EXPECT_EQ (l.frame->getShownTooltip(), c.tag == 14 ? "release line" : "attack line")
            << "resting at row " << c.y;
    }
}
