// Value fields over knobs: a field that opens on a double click leaves every other press to the
// knob beneath it, and a field opened and left as it was tells nobody anything.
#include "vstgui/lib/controls/ctextedit.h"
#include "TestSupport.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace VSTGUI;
using Events = std::vector<std::string>;

namespace
{

// A time template's knob (60 by 60) with its transparent value field on the knob's centre.
struct KnobWithField
{
    explicit KnobWithField (int32 fieldStyle)
        : frame (new CFrame (CRect (0, 0, 200, 100))),
          offscreen (std::make_unique<OffscreenFrame> (frame, 1.))
    {
        auto* group = new CViewContainer (CRect (20, 20, 80, 80));
        knob = new CAnimKnob (CRect (0, 0, 60, 60), &rec, 28, 136, 60, nullptr);
        field = new CTextEdit (CRect (10, 17, 50, 33), &rec, 128, "", nullptr, fieldStyle);
        field->setValueToStringFunction (
            [] (float v, std::string& s, CParamDisplay*)
            {
                s = std::to_string (static_cast<int> (std::lround (v * 100)));
                return true;
            });
        field->setStringToValueFunction (
            [] (const std::string& s, float& v, CTextEdit*)
            {
                char* end = nullptr;
                const long n = std::strtol (s.c_str(), &end, 10);
                v = static_cast<float> (n) / 100.f;
                return end != s.c_str();
            });
        field->setValue (0.25f);
        group->addView (knob);
        group->addView (field);
        frame->addView (group);
        knob->setValueNormalized (0.5f);
        CKnobBase::setKnobMode (kLinearMode);
    }
    ~KnobWithField()
    {
        CKnobBase::setKnobMode (kCircularMode);
        offscreen.reset();
        delete frame;
    }
    void key (uint8_t virt, int32 character = 0)
    {
        VstKeyCode k;
        k.virt = virt;
        k.character = character;
        frame->platformOnKeyDown (k);
    }
    static constexpr CPoint kCentre{50, 50};
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
    TestSupport::Recorder rec;
    CAnimKnob* knob;
    CTextEdit* field;
};

} // namespace

TEST (CTextEdit, ADoubleClickFieldLeavesPressesAndDragsToTheKnobBeneath)
{
    KnobWithField k (CParamDisplay::kDoubleClickStyle);
    // 30 pixels up over the field, in linear mode (200 pixels for the whole range).
    k.offscreen->drag (KnobWithField::kCentre, CPoint (50, 20));
    EXPECT_NEAR (k.knob->getValueNormalized(), 0.65f, 1e-5);
    EXPECT_FALSE (k.field->isEditing());
    ASSERT_FALSE (k.rec.events.empty());
    EXPECT_EQ (k.rec.events.front(), "begin 28");
    EXPECT_EQ (k.rec.events.back(), "end 28");

    // The first click of a double click is the knob's, and no edit of it, the second opens the
    // field.
    k.rec.events.clear();
    k.offscreen->click (KnobWithField::kCentre);
    EXPECT_FALSE (k.field->isEditing());
    EXPECT_TRUE (k.rec.events.empty());
    k.offscreen->click (KnobWithField::kCentre, kLButton | kDoubleClick);
    EXPECT_TRUE (k.field->isEditing());
    EXPECT_EQ (k.frame->getFocusView(), k.field);
    // While typing, a press in the field stays there.
    k.rec.events.clear();
    k.offscreen->drag (KnobWithField::kCentre, CPoint (50, 20));
    EXPECT_TRUE (k.field->isEditing());
    EXPECT_TRUE (k.rec.events.empty());
}

TEST (CTextEdit, ASingleClickFieldTakesThePressItself)
{
    KnobWithField k (0);
    k.offscreen->drag (KnobWithField::kCentre, CPoint (50, 20));
    EXPECT_TRUE (k.field->isEditing());
    EXPECT_NEAR (k.knob->getValueNormalized(), 0.5f, 1e-6);
    EXPECT_TRUE (k.rec.events.empty());
}

TEST (CTextEdit, AFieldOpenedAndLeftAsItWasSendsNoEdit)
{
    KnobWithField k (CParamDisplay::kDoubleClickStyle);
    const struct
    {
        const char* name;
        std::string typed;
        bool byClickElsewhere;
    } ways[] = {
        {"Return", "", false},
        {"a click elsewhere", "", true},
        {"the same text typed again", "25", false},
    };
    for (const auto& w : ways)
    {
        SCOPED_TRACE (w.name);
        k.offscreen->click (KnobWithField::kCentre, kLButton | kDoubleClick);
        ASSERT_TRUE (k.field->isEditing());
        k.rec.events.clear();
        for (char c : w.typed)
            k.key (VKEY_NONE, c);
        if (w.byClickElsewhere)
            k.offscreen->click (CPoint (150, 50));
        else
            k.key (VKEY_RETURN);
        EXPECT_FALSE (k.field->isEditing());
        EXPECT_TRUE (k.rec.events.empty());
        EXPECT_EQ (k.field->getText(), "25");
    }
    // A changed text is one bracketed edit.
    k.offscreen->click (KnobWithField::kCentre, kLButton | kDoubleClick);
    k.rec.events.clear();
    k.key (VKEY_NONE, '4');
    k.key (VKEY_RETURN);
    EXPECT_EQ (k.rec.events, (Events{"begin 128", "value 128", "end 128"}));
    EXPECT_EQ (k.field->getText(), "4");
}
