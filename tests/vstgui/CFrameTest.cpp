// The frame's keyboard: Tab and Shift-Tab through the views that take focus, keys to the focus
// view before an open list, and the row under the pointer lit in an open list.
#include "vstgui/lib/cframe.h"
#include "TestSupport.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using Events = std::vector<std::string>;

namespace
{

VstKeyCode tab (bool shift = false)
{
    VstKeyCode k;
    k.virt = VKEY_TAB;
    k.modifier = shift ? MODIFIER_SHIFT : 0;
    return k;
}

// A root container as the editor's, holding in drawing order: button "a"; a group with a button
// that takes no focus and button "b"; a hidden group (a switch's other template) with button
// "hidden"; button "disabled" (a read-only parameter's); field "e"; button "invisible".
struct Tree
{
    Tree()
        : frame (new CFrame (CRect (0, 0, 300, 200))),
          offscreen (std::make_unique<OffscreenFrame> (frame, 1.))
    {
        auto* root = new CViewContainer (CRect (0, 0, 300, 200));
        a = button (root, 0, true);
        auto* group = new CViewContainer (CRect (0, 30, 300, 80));
        button (group, 0, false);
        b = button (group, 30, true);
        root->addView (group);
        auto* hiddenGroup = new CViewContainer (CRect (0, 80, 300, 110));
        hidden = button (hiddenGroup, 0, true);
        hiddenGroup->setVisible (false);
        root->addView (hiddenGroup);
        disabled = button (root, 110, true);
        disabled->setMouseEnabled (false);
        e = new CTextEdit (CRect (0, 130, 60, 146), &rec, 5, "12");
        e->setWantsFocus (true);
        root->addView (e);
        invisible = button (root, 160, true);
        invisible->setVisible (false);
        frame->addView (root);
    }
    ~Tree()
    {
        offscreen.reset();
        delete frame;
    }
    COnOffButton* button (CViewContainer* parent, CCoord y, bool takesFocus)
    {
        auto* v = new COnOffButton (CRect (0, y, 20, y + 20), &rec, 1);
        v->setWantsFocus (takesFocus);
        parent->addView (v);
        return v;
    }
    bool press (VstKeyCode key) { return frame->platformOnKeyDown (key); }
    CFrame* frame;
    std::unique_ptr<OffscreenFrame> offscreen;
    TestSupport::Recorder rec;
    CView* a;
    CView* b;
    CView* hidden;
    CView* disabled;
    CTextEdit* e;
    CView* invisible;
};

} // namespace

TEST (CFrame, TabVisitsTheViewsThatTakeFocusInDrawingOrderAndShiftTabGoesBack)
{
    Tree t;
    const std::vector<CView*> forward{t.a, t.b, t.e};
    for (bool shift : {false, true})
    {
        SCOPED_TRACE (shift ? "Shift-Tab" : "Tab");
        std::vector<CView*> order = forward;
        if (shift)
            std::reverse (order.begin(), order.end());
        for (int round = 0; round < 2; ++round)
        {
            for (CView* v : order)
            {
                EXPECT_TRUE (t.press (tab (shift)));
                EXPECT_EQ (t.frame->getFocusView(), v);
            }
            // Past the last one the focus goes and the host may have the Tab; the next one
            // starts again.
            EXPECT_FALSE (t.press (tab (shift)));
            EXPECT_EQ (t.frame->getFocusView(), nullptr);
        }
    }
    // From a view given the focus by a click, Tab goes on from there.
    t.offscreen->click (CPoint (10, 70));
    EXPECT_EQ (t.frame->getFocusView(), t.b);
    EXPECT_TRUE (t.press (tab (true)));
    EXPECT_EQ (t.frame->getFocusView(), t.a);
    // Tab with Control or Alt is somebody else's key.
    VstKeyCode controlTab = tab();
    controlTab.modifier = MODIFIER_CONTROL;
    EXPECT_FALSE (t.press (controlTab));
    EXPECT_EQ (t.frame->getFocusView(), t.a);
}

TEST (CFrame, TabIntoAFieldOpensItAndTabOutOfItTakesTheTypedText)
{
    Tree t;
    t.frame->setFocusView (t.b);
    EXPECT_TRUE (t.press (tab()));
    ASSERT_EQ (t.frame->getFocusView(), t.e);
    ASSERT_TRUE (t.e->isEditing());
    for (char c : std::string ("34"))
    {
        VstKeyCode k;
        k.character = c;
        EXPECT_TRUE (t.press (k));
    }
    t.rec.events.clear();
    EXPECT_FALSE (t.press (tab())); // the field was the last one
    EXPECT_FALSE (t.e->isEditing());
    EXPECT_EQ (t.e->getText(), "34");
    EXPECT_EQ (t.rec.events, (Events{"value 5"}));
}

TEST (CFrame, KeysReachTheFocusViewFirstAndThenAnOpenList)
{
    Tree t;
    auto* menu = new COptionMenu (CRect (100, 0, 165, 20), &t.rec, 8);
    menu->setWantsFocus (true);
    for (const char* entry : {"Linear", "S-Curve", "Arched", "Scooped"})
        menu->addEntry (entry);
    t.frame->getView (0)->asViewContainer()->addView (menu);
    t.offscreen->click (CPoint (120, 10));
    EXPECT_EQ (t.frame->getFocusView(), menu); // a click gives the focus to a view that takes it
    ASSERT_TRUE (menu->isPopupOpen());
    // The menu leaves Escape alone; its open list takes it and closes.
    VstKeyCode escape;
    escape.virt = VKEY_ESCAPE;
    EXPECT_TRUE (t.press (escape));
    EXPECT_FALSE (menu->isPopupOpen());
    t.offscreen->advance (16);
    EXPECT_EQ (t.frame->getModalView(), nullptr);
}

TEST (CFrame, AnOpenListLightsTheRowUnderThePointer)
{
    Tree t;
    auto* menu = new COptionMenu (CRect (100, 0, 165, 20), &t.rec, 8);
    for (const char* entry : {"Linear", "S-Curve", "Arched", "Scooped"})
        menu->addEntry (entry);
    t.frame->getView (0)->asViewContainer()->addView (menu);
    t.offscreen->click (CPoint (120, 10));
    ASSERT_TRUE (menu->isPopupOpen());
    // The list hangs below the menu, one row per entry; a probe left of the texts.
    const CCoord h = COptionMenu::kItemHeight;
    auto rowLit = [&] (int row)
    {
        EXPECT_TRUE (t.offscreen->render());
        const uint32_t p = t.offscreen->getPixel (103, static_cast<int32> (20 + (row + 0.5) * h));
        return p == TestSupport::argb ({70, 110, 180});
    };
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE (rowLit (row)) << row;
    t.offscreen->hover (CPoint (130, 20 + 2.5 * h));
    EXPECT_TRUE (rowLit (2));
    EXPECT_FALSE (rowLit (1));
    t.offscreen->hover (CPoint (130, 20 + 0.5 * h));
    EXPECT_TRUE (rowLit (0));
    EXPECT_FALSE (rowLit (2));
    t.offscreen->hover (CPoint (280, 190)); // off the list: no row lit
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE (rowLit (row)) << row;
    // The lit row is still only a look: nothing was picked.
    EXPECT_TRUE (t.rec.events.empty());
    EXPECT_TRUE (menu->isPopupOpen());
}
