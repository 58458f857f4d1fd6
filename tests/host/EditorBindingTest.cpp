// The editor's controls bound to the built bundle's real controller: edits as the host hears
// them, ranges and entries from the parameters, and following the controller's values.
#include "EditorFixture.h"
#include "ParamIds.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/uidescription/uiviewswitchcontainer.h"

using namespace EditorTests;
using namespace ParamIds;
using TestHost::EditRecord;
using VSTGUI::CPoint;

namespace
{

// Renders the recorded calls as one line for failure messages and comparisons, e.g. a click on
// Duck gives "begin 6; perform 6 1.0000; end 6; ", with "; " after every record, the last
// included.
std::string describe (const std::vector<EditRecord>& edits)
{
    std::string s;
    for (auto& e : edits)
    {
        // Any kind other than begin or end is printed as perform.
        s += e.kind == EditRecord::kBegin ? "begin "
             : e.kind == EditRecord::kEnd ? "end "
                                          : "perform ";
        s += std::to_string (e.id);
        if (e.kind == EditRecord::kPerform)
        {
            char v[32];
            // Four decimals only, so expected strings in the tests must round the same way.
            std::snprintf (v, sizeof v, " %.4f", e.value);
            s += v;
        }
        s += "; ";
    }
    return s;
}

// Each byte goes to the frame as a key-down carrying only its character, with no key-up; the final
// Return is what makes an open text field commit.
void typeInto (VSTGUI::CFrame* frame, const std::string& text)
{
    for (unsigned char c : text)
    {
        VSTGUI::VstKeyCode k;
        k.character = c;
        frame->platformOnKeyDown (k);
    }
    VSTGUI::VstKeyCode ret;
    ret.virt = VSTGUI::VKEY_RETURN;
    frame->platformOnKeyDown (ret);
}

} // namespace

TEST_F (EditorFixture, ClickOnAnOnOffButtonIsOneBracketedEdit)
{
    // (20, 20) lies inside the Duck button, 20 by 20 at (10, 10) in the description, whose tag is
    // 6.
    off().click (CPoint (20, 20));
    EXPECT_EQ (describe (edits()), "begin 6; perform 6 1.0000; end 6; ");
    EXPECT_EQ (controller()->getParamNormalized (kTagDuck), 1.);
    // The switch that follows Duck fades to its second template.
    auto* sw = dynamic_cast<VSTGUI::UIViewSwitchContainer*> (
        editor->frame()->getView (0)->asViewContainer()->getView (6));
    ASSERT_NE (sw, nullptr);
    // Index 1 is on_panel, the second name in template-names, chosen by Duck's value 1.
    EXPECT_EQ (sw->getCurrentViewIndex(), 1);
}

TEST_F (EditorFixture, KickButtonSendsPressAndReleaseInOneBracket)
{
    // The release follows once the press has stood long enough for a host's blocks to take it.
    off().click (CPoint (150, 20));
    // Right after the click only the press has been sent: no release and no end yet.
    EXPECT_EQ (describe (edits()), "begin 59; perform 59 1.0000; ");
    // 60 ms of frame time lets the editor send the release and close the bracket.
    off().advance (60);
    EXPECT_EQ (describe (edits()), "begin 59; perform 59 1.0000; perform 59 0.0000; end 59; ");
}

TEST_F (EditorFixture, KnobDragInLinearMode)
{
    editor->setKnobMode (VSTGUI::kLinearMode);
    off().advance (20); // the editor takes the host's knob mode with its next update
    const double start = controller()->getParamNormalized (kTagTriggerLevel);
    // With knob-range 200, a drag of 50 pixels up turns the knob by 50 / 200 = 0.25 of its range;
    // std::min covers a start above 0.75, since the value cannot pass 1.
    off().drag (CPoint (50, 20), CPoint (50, -30)); // 50 of 200 pixels up
    const auto e = edits();
    ASSERT_GE (e.size(), 3u);
    EXPECT_EQ (e.front().kind, EditRecord::kBegin);
    EXPECT_EQ (e.back().kind, EditRecord::kEnd);
    for (std::size_t i = 1; i + 1 < e.size(); ++i)
        EXPECT_EQ (e[i].kind, EditRecord::kPerform);
    // The record before the end is the last perform, which carries the final value.
    EXPECT_NEAR (e[e.size() - 2].value, std::min (1., start + 0.25), 1e-6);
    EXPECT_NEAR (controller()->getParamNormalized (kTagTriggerLevel), std::min (1., start + 0.25),
                 1e-6);
}

TEST_F (EditorFixture, TypedValuesGoThroughTheControllersTexts)
{
    // The text field is the only control bound to tag 13, so it is the first one.
    auto* edit = dynamic_cast<VSTGUI::CTextEdit*> (controls (kTagAttackThresh).at (0));
    ASSERT_NE (edit, nullptr);
    Steinberg::Vst::String128 s{};
    controller()->getParamStringByValue (kTagAttackThresh,
                                         controller()->getParamNormalized (kTagAttackThresh), s);
    EXPECT_EQ (edit->getText(), VSTGUI::VST3ParameterHost::toUtf8 (s, 128));

    struct Case
    {
        const char* typed;
        // Whether typing this text should produce a begin, perform and end; "abc" should produce
        // nothing, while "500" and "-500" must still be sent clamped into range.
        bool edits;
    } cases[] = {{"-30", true}, {"abc", false}, {"500", true}, {"-500", true}};
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Cleared each round, so the edits of the previous case do not count.
        plug->handler().clear();
        const double before = controller()->getParamNormalized (kTagAttackThresh);
        // (80, 15) is inside the field, 60 by 16 at (70, 10); its style-doubleclick attribute
        // means only a double click opens it.
        off().click (CPoint (80, 15), VSTGUI::kLButton | VSTGUI::kDoubleClick);
        ASSERT_TRUE (edit->isEditing());
        typeInto (editor->frame(), c.typed);
        const auto e = edits();
        if (!c.edits)
        {
            EXPECT_TRUE (e.empty());
            EXPECT_EQ (controller()->getParamNormalized (kTagAttackThresh), before);
        }
        else
        {
            ASSERT_EQ (e.size(), 3u) << describe (e);
            // Whatever the text parses to, the host gets a value in range.
            EXPECT_GE (e[1].value, 0.);
            EXPECT_LE (e[1].value, 1.);
        }
        // The field shows the controller's text of the value it now holds.
        controller()->getParamStringByValue (
            kTagAttackThresh, controller()->getParamNormalized (kTagAttackThresh), s);
        EXPECT_EQ (edit->getText(), VSTGUI::VST3ParameterHost::toUtf8 (s, 128));
    }
    // The closing check: typing "-30" must land on the same normalized value as the controller's
    // own getParamValueByString gives for that text.
    Steinberg::Vst::ParamValue expected = 0;
    Steinberg::Vst::String128 wide{};
    VSTGUI::VST3ParameterHost::toUtf16 ("-30", wide, 128);
    ASSERT_EQ (controller()->getParamValueByString (kTagAttackThresh, wide, expected),
               Steinberg::kResultOk);
    off().click (CPoint (80, 15), VSTGUI::kLButton | VSTGUI::kDoubleClick);
    typeInto (editor->frame(), "-30");
    EXPECT_NEAR (controller()->getParamNormalized (kTagAttackThresh), expected, 1e-9);
}

TEST_F (EditorFixture, ReadOnlyMeterTakesNoMouseAndFollowsTheController)
{
    // The CVuMeter is the only control bound to Max Input (tag 67).
    auto meters = controls (kTagMaxInput);
    ASSERT_EQ (meters.size(), 1u);
    EXPECT_FALSE (meters[0]->getMouseEnabled());
    // (175, 50) and the drag from y 90 to 10 are inside the meter, 10 by 100 at (170, 0); with the
    // mouse disabled neither may send an edit.
    off().click (CPoint (175, 50));
    off().drag (CPoint (175, 90), CPoint (175, 10));
    EXPECT_TRUE (edits().empty());
    // Values the controller sets reach the views with the next update.
    controller()->setParamNormalized (kTagMaxInput, 0.5);
    controller()->setParamNormalized (kTagDuck, 1.);
    // 20 ms of frame time gives the editor an update in which it reads the controller's new
    // values.
    off().advance (20);
    EXPECT_FLOAT_EQ (meters[0]->getValueNormalized(), 0.5f);
    EXPECT_EQ (controls (kTagDuck).at (0)->getValue(), 1.f);
    EXPECT_TRUE (edits().empty()); // following is not editing
}

TEST_F (EditorFixture, OptionMenuListsTheParametersEntries)
{
    auto* menu = dynamic_cast<VSTGUI::COptionMenu*> (controls (kTagAttackShape).at (0));
    ASSERT_NE (menu, nullptr);
    // The four entries come from the parameter's own list, not from the description, which names
    // none.
    ASSERT_EQ (menu->getNbEntries(), 4);
    EXPECT_EQ (menu->getEntry (0), "Linear");
    EXPECT_EQ (menu->getEntry (3), "Scooped");
    // (100, 50) is inside the menu, 65 by 20 at (70, 40).
    off().click (CPoint (100, 50));
    ASSERT_TRUE (menu->isPopupOpen());
    // The y lies 3.5 item heights below the menu's bottom edge at 40 + 20 = 60, half a row into
    // the fourth row; picking entry 3 of 0 to 3 gives 3 / 3, the perform of 1.0 expected.
    off().click (CPoint (100, 60 + 3.5 * VSTGUI::COptionMenu::kItemHeight));
    EXPECT_EQ (describe (edits()), "begin 8; perform 8 1.0000; end 8; ");
}
