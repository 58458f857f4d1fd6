// The custom slider's wheel rule, against VSTGUI's own slider, with the gesture it opens.
#include "MyControl.h"
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"
#include "vstgui/uidescription/uiviewfactory.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace
{

// Each row sets up one wheel step and what it should leave behind: `start` is the normalized value
// before the step, `dx` and `dy` are the wheel deltas, `shift` adds the Shift modifier, `expected`
// is the value afterwards, and `reported` says whether the listener sees a value change as well as
// the gesture's begin.
struct WheelCase
{
    const char* name;
    bool fromDescription; // styled by the description's attributes ("horizontal", not reversed)
    bool reversed;
    float start;
    double dx;
    double dy;
    bool shift;
    float expected;
    bool reported;
};

// A slider in a frame, as the editor holds it, so the wheel gesture can begin and time out.
struct Fixture
{
    // The view is added before the offscreen frame is made over the frame, so the slider already
    // sits in the frame when the offscreen frame takes it up.
    explicit Fixture (CView* v) : frame (new CFrame (CRect (0, 0, 200, 100)))
    {
        frame->addView (v);
        offscreenFrame = std::make_unique<OffscreenFrame> (frame, 1.);
    }
    // The offscreen frame is released before the frame it was made over is deleted. The slider is
    // never deleted by the tests; it goes with the frame it was added to.
    ~Fixture()
    {
        offscreenFrame.reset();
        delete frame;
    }
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreenFrame;
};

// Builds the slider from attributes, as a description would, with an empty UIDescription to create
// it against. With a step of 0.049, one wheel notch from 0.5 lands on 0.549 or 0.451. The
// dynamic_cast gives nullptr if no view comes back or it is no CControl, which the callers'
// ASSERT_NE catches.
CControl* makeDescribedSlider (bool reversed)
{
    UIAttributes a;
    a.setAttribute ("class", "CustomHSlider");
    a.setAttribute ("origin", "0, 0");
    a.setAttribute ("size", "60, 20");
    a.setAttribute ("orientation", "horizontal");
    a.setAttribute ("reverse-orientation", reversed ? "true" : "false");
    a.setAttribute ("wheel-inc-value", "0.049");
    a.setAttribute ("control-tag", "44");
    UIDescription none;
    return dynamic_cast<CControl*> (UIViewFactory().createView (a, &none));
}

} // namespace

TEST (MyControl, WheelTable)
{
    // Shift divides the step by ten, so 0.5 + 0.0049 = 0.5049. When the axes cancel, when the step
    // is zero, or when the value is already 1, the value does not move, yet a gesture is still
    // opened. A bare control is inverse and moves 0.5 down to 0.4 on an up notch.
    const WheelCase cases[] = {
        {"up raises", true, false, 0.5f, 0, 1, false, 0.549f, true},
        {"down lowers", true, false, 0.5f, 0, -1, false, 0.451f, true},
        {"shift makes it finer", true, false, 0.5f, 0, 1, true, 0.5049f, true},
        {"horizontal axis counts too", true, false, 0.5f, 1, 0, false, 0.549f, true},
        {"reversed turns it round", true, true, 0.5f, 0, 1, false, 0.451f, true},
        {"opposite axes cancel", true, false, 0.5f, 1, -1, false, 0.5f, false},
        {"a zero step is still consumed", true, false, 0.5f, 0, 0, false, 0.5f, false},
        {"saturates at the top without a report", true, false, 1.f, 0, 1, false, 1.f, false},
        {"a bare control is inverse", false, false, 0.5f, 0, 1, false, 0.4f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CControl* slider = nullptr;
        // Only the described slider takes its step and direction from the attributes; the bare one
        // keeps its own.
        if (c.fromDescription)
            slider = makeDescribedSlider (c.reversed);
        else
        {
            slider = new MyControl (CRect (0, 0, 60, 20));
            slider->setTag (44);
        }
        ASSERT_NE (slider, nullptr);
        Fixture f (slider);
        TestSupport::Recorder rec;
        slider->setListener (&rec);
        slider->setValueNormalized (c.start);
        slider->setDirty (false); // as drawn
        MouseWheelEvent e;
        e.mousePosition = {10, 10};
        e.deltaX = c.dx;
        e.deltaY = c.dy;
        if (c.shift)
            e.modifiers.add (ModifierKey::Shift);
        slider->onMouseWheelEvent (e);
        EXPECT_TRUE (e.consumed);
        EXPECT_NEAR (slider->getValueNormalized(), c.expected, 1e-6);
        // A gesture is begun on every consumed step, even one that changes nothing, so "begin 44"
        // is always expected and "value 44" only for a reported change.
        const std::vector<std::string> open = c.reported
                                                  ? std::vector<std::string>{"begin 44", "value 44"}
                                                  : std::vector<std::string>{"begin 44"};
        EXPECT_EQ (rec.events, open);
        // The gesture ends half a second after the last step.
        f.offscreenFrame->advance (480);
        EXPECT_EQ (rec.events.size(), open.size());
        f.offscreenFrame->advance (40);
        ASSERT_FALSE (rec.events.empty());
        EXPECT_EQ (rec.events.back(), "end 44");
        // rec is declared after f and so is destroyed first. The slider, which is only deleted
        // along with f's frame, must not keep pointing at it.
        slider->setListener (nullptr);
    }
}

TEST (MyControl, DescriptionStylesItLeftAndHorizontal)
{
    // This slider is never added to a frame, so the test deletes it itself.
    auto* s = dynamic_cast<CSlider*> (makeDescribedSlider (false));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getStyle(), kLeft | kHorizontal);
    EXPECT_FALSE (s->isInverseStyle());
    EXPECT_FLOAT_EQ (s->getWheelInc(), 0.049f);
    EXPECT_EQ (s->getTag(), 44);
    delete s;
    // Without a description the control is right-anchored and inverse, so the described slider's
    // left, non-inverse style comes from its attributes.
    MyControl bare (CRect (0, 0, 70, 70));
    EXPECT_EQ (bare.getStyle(), kRight | kHorizontal);
    EXPECT_TRUE (bare.isInverseStyle());
}

TEST (MyControl, DiffersFromTheStockSlider)
{
    // The stock horizontal slider takes only the horizontal wheel and ignores a zero one.
    struct Case
    {
        double dx, dy;
        float expected;
        bool consumed;
    } cases[] = {{0, 1, 0.5f, false}, {-1, 0, 0.549f, true}, {0, 0, 0.5f, false}};
    for (auto& c : cases)
    {
        auto* s = new CHorizontalSlider (CRect (0, 0, 60, 20), nullptr, 3, 0, 1, nullptr, nullptr);
        s->setWheelInc (0.049f);
        Fixture f (s);
        TestSupport::Recorder rec;
        s->setListener (&rec);
        s->setValueNormalized (0.5f);
        MouseWheelEvent e;
        e.deltaX = c.dx;
        e.deltaY = c.dy;
        s->onMouseWheelEvent (e);
        EXPECT_EQ (e.consumed, c.consumed);
        EXPECT_NEAR (s->getValueNormalized(), c.expected, 1e-6);
        EXPECT_EQ (rec.events.empty(), !c.consumed); // no gesture for an ignored event
        s->setListener (nullptr);
    }
}
