// Mouse and keyboard behaviour of the stock controls, driven through a frame as the platform drives
// it.
#include "CommaLocale.h"
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cslider.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/cvumeter.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace VSTGUI;
using Events = std::vector<std::string>;

namespace
{

struct Bench
{
    Bench()
        : frame (new CFrame (CRect (0, 0, 300, 200))),
          offscreen (std::make_unique<OffscreenFrame> (frame, 1.))
    {
    }
    ~Bench()
    {
        for (auto* c : controls)
            c->setListener (nullptr);
        offscreen.reset();
        delete frame;
    }
    template <typename T> T* add (T* control, int32 tag)
    {
        control->setTag (tag);
        control->setListener (&rec);
        frame->addView (control);
        controls.push_back (control);
        return control;
    }
    void typeText (const std::string& s)
    {
        for (char ch : s)
        {
            VstKeyCode k;
            k.character = ch;
            frame->platformOnKeyDown (k);
        }
    }
    void key (uint8_t virt)
    {
        VstKeyCode k;
        k.virt = virt;
        frame->platformOnKeyDown (k);
    }
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
    TestSupport::Recorder rec;
    std::vector<CControl*> controls;
};

} // namespace

TEST (Controls, ButtonsBracketTheirEdits)
{
    Bench b;
    auto* onOff = b.add (new COnOffButton (CRect (0, 0, 20, 20)), 6);
    auto* kick = b.add (new CKickButton (CRect (30, 0, 50, 20), nullptr, -1, 20, nullptr), 59);
    b.offscreen->click (CPoint (10, 10));
    EXPECT_EQ (b.rec.events, (Events{"begin 6", "value 6", "end 6"}));
    EXPECT_EQ (onOff->getValue(), 1.f);
    b.offscreen->click (CPoint (10, 10));
    EXPECT_EQ (onOff->getValue(), 0.f);

    // The kick button: 1 then 0 inside one bracket, the release once the press stood 50 ms.
    b.rec.events.clear();
    b.rec.values.clear();
    b.offscreen->click (CPoint (40, 10));
    EXPECT_EQ (b.rec.events, (Events{"begin 59", "value 59"}));
    b.offscreen->advance (40);
    EXPECT_EQ (kick->getValue(), 1.f); // still drawn pressed
    b.offscreen->advance (20);
    EXPECT_EQ (b.rec.events, (Events{"begin 59", "value 59", "value 59", "end 59"}));
    EXPECT_EQ (b.rec.values, (std::vector<float>{1.f, 0.f}));
    // Pressed, dragged out and released outside: it ends up released all the same.
    b.rec.events.clear();
    b.offscreen->drag (CPoint (40, 10), CPoint (100, 100));
    b.offscreen->advance (60);
    ASSERT_FALSE (b.rec.events.empty());
    EXPECT_EQ (b.rec.events.back(), "end 59");
    EXPECT_EQ (kick->getValue(), 0.f);
    // A view that takes no mouse passes the click through to nothing.
    onOff->setMouseEnabled (false);
    b.rec.events.clear();
    b.offscreen->click (CPoint (10, 10));
    EXPECT_TRUE (b.rec.events.empty());
}

// The hold of a kick button's press: the longer of 50 ms and what its source asks; a second
// click within it is a second press after the first release; a button hidden or removed
// mid-hold lets go at once.
TEST (Controls, KickButtonHoldsItsPress)
{
    struct Case
    {
        const char* what;
        uint32 asked;     // the hold source's answer
        uint32 stillHeld; // ms after the click at which the press still stands
        uint32 released;  // ms after the click by which the release came
    };
    const Case cases[] = {
        {"no source", 0, 40, 60},
        {"a shorter source", 20, 40, 60},
        {"two long blocks", 180, 170, 200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bench b;
        auto* kick = b.add (new CKickButton (CRect (0, 0, 20, 20), nullptr, -1, 20, nullptr), 57);
        if (c.asked)
            kick->setHoldSource ([asked = c.asked] { return asked; });
        b.offscreen->click (CPoint (10, 10));
        b.offscreen->advance (c.stillHeld);
        EXPECT_EQ (b.rec.values, (std::vector<float>{1.f}));
        EXPECT_EQ (kick->getValue(), 1.f);
        b.offscreen->advance (c.released - c.stillHeld);
        EXPECT_EQ (b.rec.values, (std::vector<float>{1.f, 0.f}));
        EXPECT_EQ (b.rec.events.back(), "end 57");
    }

    Bench b;
    auto* kick = b.add (new CKickButton (CRect (0, 0, 20, 20), nullptr, -1, 20, nullptr), 57);
    // A double click: two presses, each standing its own hold.
    b.offscreen->click (CPoint (10, 10));
    b.offscreen->advance (20);
    b.offscreen->click (CPoint (10, 10));
    b.offscreen->advance (40);
    EXPECT_EQ (b.rec.values, (std::vector<float>{1.f, 0.f, 1.f}));
    b.offscreen->advance (60);
    EXPECT_EQ (b.rec.events, (Events{"begin 57", "value 57", "value 57", "end 57", "begin 57",
                                     "value 57", "value 57", "end 57"}));
    // Held down longer than the hold: released with the mouse.
    b.rec.events.clear();
    b.frame->platformOnMouseDown (CPoint (10, 10), kLButton);
    b.offscreen->advance (100);
    EXPECT_EQ (b.rec.events, (Events{"begin 57", "value 57"}));
    b.frame->platformOnMouseUp (CPoint (10, 10), kLButton);
    EXPECT_EQ (b.rec.events.back(), "end 57");
    // Hidden and then removed mid-hold: the release comes at once, no edit stays open.
    for (bool remove : {false, true})
    {
        b.rec.events.clear();
        b.offscreen->click (CPoint (10, 10));
        if (remove)
            b.frame->removeView (kick, false);
        else
            kick->setVisible (false);
        EXPECT_EQ (b.rec.events, (Events{"begin 57", "value 57", "value 57", "end 57"}));
        kick->setVisible (true);
    }
    b.controls.clear();
    kick->setListener (nullptr);
    delete kick;
}

// Return on a focused kick button is a click: the press stands its hold, then the release; other
// keys are not the button's.
TEST (Controls, KickButtonTakesReturnWhenFocused)
{
    Bench b;
    auto* kick = b.add (new CKickButton (CRect (0, 0, 20, 20), nullptr, -1, 20, nullptr), 57);
    b.frame->setFocusView (kick);
    VstKeyCode space;
    space.character = ' ';
    EXPECT_FALSE (b.frame->platformOnKeyDown (space));
    b.key (VKEY_RETURN);
    EXPECT_EQ (b.rec.events, (Events{"begin 57", "value 57"}));
    b.offscreen->advance (60);
    EXPECT_EQ (b.rec.events, (Events{"begin 57", "value 57", "value 57", "end 57"}));
    EXPECT_EQ (b.rec.values, (std::vector<float>{1.f, 0.f}));
}

TEST (Controls, SliderAndKnobDrags)
{
    Bench b;
    auto* slider = b.add (
        new CHorizontalSlider (CRect (0, 0, 110, 20), nullptr, -1, 0, 0, nullptr, nullptr), 11);
    slider->setValueNormalized (0.5f);
    // Free click: the press does not move the value, the drag does, one pixel per 1/travel.
    b.offscreen->drag (CPoint (5, 10), CPoint (27, 10));
    EXPECT_NEAR (slider->getValueNormalized(), 0.5f + 22.f / 110.f, 1e-6);
    EXPECT_EQ (b.rec.events.front(), "begin 11");
    EXPECT_EQ (b.rec.events.back(), "end 11");

    auto* knob = b.add (new CAnimKnob (CRect (150, 0, 210, 60), nullptr, -1, 136, 60, nullptr), 12);
    knob->setKnobRange (200);
    knob->setValueNormalized (0.2f);
    CKnobBase::setKnobMode (kLinearMode);
    b.rec.events.clear();
    b.offscreen->drag (CPoint (180, 30), CPoint (180, -20)); // 50 pixels up
    EXPECT_NEAR (knob->getValueNormalized(), 0.45f, 1e-6);
    EXPECT_EQ (b.rec.events.front(), "begin 12");
    EXPECT_EQ (b.rec.events.back(), "end 12");
    // Circular mode: the value follows the angle of the mouse around the centre.
    CKnobBase::setKnobMode (kCircularMode);
    knob->setStartAngle (3.14159265f * 0.75f);
    knob->setRangeAngle (3.14159265f * 1.5f);
    b.offscreen->click (CPoint (180, 0)); // straight up: the middle of a 135..405 degree sweep
    EXPECT_NEAR (knob->getValueNormalized(), 0.5f, 1e-3);
    CKnobBase::setKnobMode (kCircularMode);
}

TEST (Controls, TextFieldTakesTypedValuesAndRestoresBadOnes)
{
    Bench b;
    auto* edit = b.add (new CTextEdit (CRect (0, 0, 60, 16), nullptr, -1), 13);
    edit->setStyle (CParamDisplay::kDoubleClickStyle);
    edit->setValueToStringFunction (
        [] (float v, std::string& s, CParamDisplay*)
        {
            s = std::to_string (static_cast<int> (v * 100));
            return true;
        });
    edit->setStringToValueFunction (
        [] (const std::string& s, float& v, CTextEdit*)
        {
            char* end = nullptr;
            const long n = std::strtol (s.c_str(), &end, 10);
            if (end == s.c_str())
                return false;
            v = n / 100.f;
            return true;
        });
    edit->setValue (0.25f);
    EXPECT_EQ (edit->getText(), "25");
    // A single click does not open a double-click field.
    b.offscreen->click (CPoint (10, 8));
    EXPECT_FALSE (edit->isEditing());
    b.offscreen->click (CPoint (10, 8), kLButton | kDoubleClick);
    ASSERT_TRUE (edit->isEditing());
    b.typeText ("70");
    b.key (VKEY_RETURN);
    EXPECT_FALSE (edit->isEditing());
    EXPECT_FLOAT_EQ (edit->getValue(), 0.7f);
    EXPECT_EQ (edit->getText(), "70");
    EXPECT_EQ (b.rec.events, (Events{"begin 13", "value 13", "end 13"}));

    b.rec.events.clear();
    b.offscreen->click (CPoint (10, 8), kLButton | kDoubleClick);
    b.typeText ("abc");
    b.key (VKEY_RETURN);
    EXPECT_EQ (edit->getText(), "70");
    EXPECT_TRUE (b.rec.events.empty());

    // Escape drops the typing; a click elsewhere takes it.
    b.offscreen->click (CPoint (10, 8), kLButton | kDoubleClick);
    b.typeText ("10");
    b.key (VKEY_ESCAPE);
    EXPECT_FLOAT_EQ (edit->getValue(), 0.7f);
    b.offscreen->click (CPoint (10, 8), kLButton | kDoubleClick);
    b.typeText ("10");
    b.offscreen->click (CPoint (200, 150));
    EXPECT_FLOAT_EQ (edit->getValue(), 0.1f);
}

TEST (Controls, NumbersInDisplaysAndFieldsIgnoreTheLocale)
{
    // A host that sets a decimal comma locale: a display without its own text function still
    // prints a point, and a field without its own reader still reads one.
    TestLocale::CommaLocale german;
    ASSERT_EQ (german.error(), "");
    Bench b;
    auto* edit = b.add (new CTextEdit (CRect (0, 0, 60, 16), nullptr, -1), 13);
    edit->setValue (0.25f);
    edit->updateText();
    EXPECT_EQ (edit->getText(), "0.25");
    edit->setPrecision (3);
    EXPECT_EQ (edit->formatValue (0.5f), "0.500");
    struct Case
    {
        const char* typed;
        float value;
        const char* shown;
    };
    const Case cases[] = {
        {"0.75", 0.75f, "0.750"}, {" 0.5 dB", 0.5f, "0.500"}, {"+.125", 0.125f, "0.125"},
        {"1e-1", 0.1f, "0.100"},  {"0,9", 0.f, "0.000"},      {".9", 0.9f, "0.900"},
        {"nan", 0.9f, "0.900"}, // no number: the value stays
        {"0x10", 0.f, "0.000"}, // "0", then letters: the number is the 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        b.offscreen->click (CPoint (10, 8));
        ASSERT_TRUE (edit->isEditing());
        b.typeText (c.typed);
        b.key (VKEY_RETURN);
        EXPECT_FLOAT_EQ (edit->getValue(), c.value);
        EXPECT_EQ (edit->getText(), c.shown);
    }
}

TEST (Controls, OptionMenuPicksFromItsList)
{
    Bench b;
    auto* menu = b.add (new COptionMenu (CRect (10, 10, 75, 30)), 8);
    for (const char* e : {"Linear", "S-Curve", "Arched", "Scooped"})
        menu->addEntry (e);
    EXPECT_EQ (menu->getMax(), 3.f);
    b.offscreen->click (CPoint (20, 20));
    ASSERT_TRUE (menu->isPopupOpen());
    EXPECT_TRUE (b.rec.events.empty());
    // Third row: the list starts below the menu, one row per entry.
    b.offscreen->click (CPoint (30, 30 + 2.5 * COptionMenu::kItemHeight));
    EXPECT_FALSE (menu->isPopupOpen());
    EXPECT_EQ (menu->getCurrentIndex(), 2);
    EXPECT_EQ (b.rec.events, (Events{"begin 8", "value 8", "end 8"}));
    // A click outside the list closes it without a change.
    b.rec.events.clear();
    b.offscreen->click (CPoint (20, 20));
    b.offscreen->click (CPoint (250, 10));
    EXPECT_FALSE (menu->isPopupOpen());
    EXPECT_TRUE (b.rec.events.empty());
    // Hiding the menu closes its open list.
    b.offscreen->click (CPoint (20, 20));
    menu->setVisible (false);
    b.offscreen->advance (16);
    EXPECT_FALSE (menu->isPopupOpen());
    EXPECT_EQ (b.frame->getModalView(), nullptr);
}

TEST (Controls, MeterLightsWholeLedsAndFallsByItsStep)
{
    CVuMeter meter (CRect (0, 0, 1, 265), nullptr, nullptr, 531, kVertical);
    const struct
    {
        float v;
        CCoord lit;
    } cases[] = {{0.f, 0},       {1.f, 265},     {0.5f, 132},  {1.f / 531, 0},
                 {2.f / 531, 0}, {3.f / 531, 1}, {0.999f, 264}};
    meter.setDecreaseStepValue (1.f);
    for (auto& c : cases)
    {
        meter.setValue (c.v);
        EXPECT_EQ (meter.getLitLength(), c.lit) << c.v;
    }
    meter.setDecreaseStepValue (0.1f);
    meter.setValue (1.f);
    meter.setValue (0.f);
    EXPECT_FLOAT_EQ (meter.getValue(), 0.9f);
}

TEST (Controls, TooltipShowsAfterRestingAndHidesOnClick)
{
    Bench b;
    auto* onOff = b.add (new COnOffButton (CRect (0, 0, 20, 20)), 6);
    onOff->setTooltipText ("Toggle A/B settings.");
    b.offscreen->hover (CPoint (10, 10));
    b.offscreen->advance (CFrame::kTooltipDelayMs - 32);
    EXPECT_EQ (b.frame->getShownTooltip(), "");
    b.offscreen->advance (48);
    EXPECT_EQ (b.frame->getShownTooltip(), "Toggle A/B settings.");
    b.offscreen->click (CPoint (10, 10));
    EXPECT_EQ (b.frame->getShownTooltip(), "");
}
