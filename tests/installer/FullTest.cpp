// The wizard's pages and transitions, driven through its buttons in a real window under Xvfb.
#include "Full.h"
#include "InstallerRun.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace InstallerTest;

// Pages are compared by the text describePage gives for them. On page 1, "warning" marks the shown
// must-agree line and agree= gives the box state, 0 for clear and 1 for ticked.
const std::string kPage1 = "Welcome! [Cancel|Next] licence agree=0";
const std::string kPage1Warning = "Welcome! [Cancel|Next] licence warning agree=0";
const std::string kPage1Ticked = "Welcome! [Cancel|Next] licence agree=1";
const std::string kPage1WarningTicked = "Welcome! [Cancel|Next] licence warning agree=1";
const std::string kPage2 = "Please shut down [Back|Install]";
const std::string kPage3 = "Thank You! [Open Lexibound in web browser|Back|Close]";

// One user action per step. closeBox closes the window as its close box would, and browser clicks
// the button that opens the web page.
enum class Action
{
    next,
    back,
    tick,
    closeBox,
    browser,
};

struct Step
{
    Action action;
    // An empty list fits a step that ends the run, such as Cancel, Close or the close box.
    std::vector<std::string> notes; // what the step makes happen, then the page it leaves on screen
};

// Plays the steps in one program run; the expected notes of every step follow its "step" line.
RunResult walk (const std::vector<Step>& steps, FakePlatform::Setup setup,
                std::vector<std::string>& expected)
{
    // The expected notes start with what every run notes before its first step: "window shown"
    // from the run itself, then "start" and page 1 from the lambda below.
    expected = {"window shown", "start", kPage1};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        expected.push_back ("step " + std::to_string (i));
        expected.insert (expected.end(), steps[i].notes.begin(), steps[i].notes.end());
    }
    return runInstaller ({}, setup,
                         [steps] (MyFrame& frame, const FakePlatform::Note& note)
                         {
                             // The weak reference is cleared when the frame is destroyed, so the
                             // check below never touches a deleted frame.
                             wxWeakRef<MyFrame> alive (
                                 &frame); // a step that closes the window ends with it gone
                             note ("start");
                             note (describePage (frame));
                             for (size_t i = 0; i < steps.size(); ++i)
                             {
                                 note ("step " + std::to_string (i));
                                 switch (steps[i].action)
                                 {
                                 case Action::next:
                                     click (frame, ID_NEXT);
                                     break;
                                 case Action::back:
                                     click (frame, ID_BACK);
                                     break;
                                 case Action::tick:
                                     setAgree (frame, true);
                                     break;
                                 case Action::browser:
                                     click (frame, ID_OPEN_BROWSER);
                                     break;
                                 case Action::closeBox:
                                     // Returns at once without noting a page, so the close box
                                     // ends the walk whatever steps follow it.
                                     frame.Close();
                                     return;
                                 }
                                 // A step that closes the window (Cancel on page 1, Close on page
                                 // 3) ends the walk without a page note. The window may be gone,
                                 // still being deleted, or only hidden.
                                 if (!alive || alive->IsBeingDeleted() || !alive->IsShown())
                                     return;
                                 note (describePage (frame));
                             }
                         });
}

// A default Setup is elevated, opens the browser and installs without failing.
void expectWalk (const char* what, const std::vector<Step>& steps, FakePlatform::Setup setup = {})
{
    SCOPED_TRACE (what);
    std::vector<std::string> expected;
    RunResult run = walk (steps, setup, expected);
    // The errors of the run are printed beside any failed comparison.
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_EQ (run.notes, expected) << run.errors;
}

// The notes of an install started from page 2. first is the number of the first batch file: the
// tar batch comes first and the registration batch second, then page 3 shows. The numbering goes
// on within a run, so a second install uses install (2).
std::vector<std::string> install (int first)
{
    return {"install", "batch temp_brasswick_" + std::to_string (first) + ".bat tar",
            "batch temp_brasswick_" + std::to_string (first + 1) + ".bat REG 907", kPage3};
}

TEST (MyFrame, WizardWalk)
{
    std::vector<std::string> page3Then2And3Again = install (2);
    expectWalk ("through every page and back, installing twice",
                {
                    {Action::next, {kPage1Warning}},       // box clear: the red line
                    {Action::tick, {kPage1WarningTicked}}, // the red line stays until "Next"
                    {Action::next, {kPage2}},
                    {Action::back, {kPage1Ticked}}, // ticked, no red line
                    {Action::next, {kPage2}},
                    {Action::next, install (0)},
                    {Action::back, {kPage2}},
                    {Action::next, install (2)}, // the batch files go on counting
                    {Action::next, {}},          // "Close"
                });
    // On page 1 the back button is "Cancel", so the run ends with nothing more noted.
    expectWalk ("Cancel on page 1", {{Action::back, {}}});
    expectWalk ("close box on page 2",
                {{Action::tick, {kPage1Ticked}}, {Action::next, {kPage2}}, {Action::closeBox, {}}});
    expectWalk ("close box on page 1", {{Action::closeBox, {}}});
}

TEST (MyFrame, FailuresAreLoggedAndTheWizardStays)
{
    // {true, true, true} sets elevated, browserOpens and installFails; display and relaunchStarts
    // keep their defaults. The install throws, the failure is logged and page 2 stays.
    expectWalk ("a failing install stays on page 2",
                {
                    {Action::tick, {kPage1Ticked}},
                    {Action::next, {kPage2}},
                    {Action::next,
                     {"install", "log Installation failed: the bundle folder is in use", kPage2}},
                    {Action::closeBox, {}},
                },
                {true, true, true});
    // The browser fails to open, so the wizard logs the URL and stays on page 3.
    expectWalk ("a browser that cannot start",
                {
                    {Action::tick, {kPage1Ticked}},
                    {Action::next, {kPage2}},
                    {Action::next, install (0)},
                    {Action::browser,
                     {"browser https://lexibound.example/",
                      "log Could not open URL \"https://lexibound.example/\"", kPage3}},
                    {Action::closeBox, {}},
                },
                {true, false, false});
    expectWalk ("a browser that starts",
                {
                    {Action::tick, {kPage1Ticked}},
                    {Action::next, {kPage2}},
                    {Action::next, install (0)},
                    {Action::browser, {"browser https://lexibound.example/", kPage3}},
                    {Action::closeBox, {}},
                });
}

// Where a page's controls sit: the left edge and width that the page gives each (a static text
// wraps to that width and grows only downwards), and each static text's words.
std::string columns (MyFrame& frame)
{
    std::string line;
    // The frame's first child is the page's panel, and its children are the controls measured
    // here.
    for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
        if (child->IsShown())
        {
            if (!line.empty())
                line += ' ';
            line += std::to_string (child->GetPosition().x);
            // The "Thank You!" title is given by its left edge alone, which is why page 3's
            // expected line starts with a bare "20".
            if (auto* text = dynamic_cast<wxStaticText*> (child);
                !text || text->GetLabel() != "Thank You!")
            {
                line += '+';
                line += std::to_string (child->GetSize().x);
            }
        }
    return line;
}

std::vector<std::string> texts (MyFrame& frame)
{
    std::vector<std::string> found;
    for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*> (child); text && text->IsShown())
        {
            std::string label = text->GetLabel().ToStdString();
            // Wrapping may put newlines into a label, so they become spaces and a wrapped sentence
            // compares as written.
            std::replace (label.begin(), label.end(), '\n', ' ');
            found.push_back ("text " + label);
        }
    return found;
}

// What would lose text: a static text smaller than the toolkit's own measure of its wrapped lines,
// two controls over each other, a control reaching out of the window.
std::string problems (MyFrame& frame)
{
    std::string found;
    wxWindow* panel = frame.GetChildren().GetFirst()->GetData();
    std::vector<wxWindow*> shown;
    for (wxWindow* child : panel->GetChildren())
        if (child->IsShown())
            shown.push_back (child);
    // The first 12 characters of a label are enough to tell controls apart in the report.
    auto name = [] (wxWindow* control) { return control->GetLabel().ToStdString().substr (0, 12); };
    for (size_t i = 0; i < shown.size(); ++i)
    {
        wxRect rect = shown[i]->GetRect();
        if (auto* text = dynamic_cast<wxStaticText*> (shown[i]))
        {
            // Without invalidating, GetBestSize may return a cached size measured before the label
            // or font changed.
            text->InvalidateBestSize();
            wxSize best = text->GetBestSize();
            if (best.x > rect.width || best.y > rect.height)
                found += " [" + name (text) + " needs " + std::to_string (best.x) + "x" +
                         std::to_string (best.y) + ", has " + std::to_string (rect.width) + "x" +
                         std::to_string (rect.height) + "]";
        }
        // A rect built from the client size starts at 0,0, so any control with a negative position
        // or one reaching past the right or bottom edge is reported.
        if (!wxRect (frame.GetClientSize()).Contains (rect))
            found += " [" + name (shown[i]) + " outside the window]";
        // Starting j at i + 1 checks each pair once, so an overlap is reported once.
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (rect.Intersects (shown[j]->GetRect()))
                found += " [" + name (shown[i]) + " over " + name (shown[j]) + "]";
    }
    return found.empty() ? "nothing lost" : "lost:" + found;
}

// "Next" with the box clear: the red line comes on one line, and nothing else moves; the licence
// stays the same control, where the user had scrolled it.
TEST (MyFrame, MustAgreeLineComesWithoutMovingAnything)
{
    RunResult run = runInstaller (
        {}, {},
        [] (MyFrame& frame, const FakePlatform::Note& note)
        {
            wxWindow* panel = frame.GetChildren().GetFirst()->GetData();
            // Called with a null pointer of the wanted type, this returns the first shown child of
            // that type, or null when there is none.
            auto find = [&] (auto* type) -> decltype (type)
            {
                for (wxWindow* child : panel->GetChildren())
                    if (auto* found = dynamic_cast<decltype (type)> (child);
                        found && found->IsShown())
                        return found;
                return nullptr;
            };
            auto* licence = find ((wxTextCtrl*)nullptr);
            auto* box = find ((wxCheckBox*)nullptr);
            // The licence is scrolled to its middle, so a licence that was rebuilt or reset would
            // show another insertion point afterwards.
            licence->SetInsertionPoint (licence->GetLastPosition() / 2);
            licence->ShowPosition (licence->GetLastPosition() / 2);
            settle();
            const wxRect licenceAt = licence->GetRect(), boxAt = box->GetRect();
            const long scrolled = licence->GetInsertionPoint();
            // "Next" is pressed twice with the box clear. The second press, with the red line
            // already shown, must also move nothing, so the expected notes hold the same five
            // lines twice.
            for (int press = 0; press < 2; ++press)
            {
                click (frame, ID_NEXT);
                note (describePage (frame));
                note (std::string ("licence ") + (find ((wxTextCtrl*)nullptr) == licence &&
                                                          licence->GetRect() == licenceAt &&
                                                          licence->GetInsertionPoint() == scrolled
                                                      ? "kept"
                                                      : "moved"));
                note (std::string ("box ") + (box->GetRect() == boxAt ? "kept" : "moved"));
                for (wxWindow* child : panel->GetChildren())
                    if (auto* text = dynamic_cast<wxStaticText*> (child);
                        text && text->IsShown() && text->GetLabel().StartsWith ("You must"))
                    {
                        int lineHeight = 0;
                        // The height of "Ag" counts as one line's height. A label with no newline
                        // and a height under two lines counts as one line.
                        text->GetTextExtent ("Ag", nullptr, &lineHeight);
                        note (std::string ("red line ") +
                              (text->GetLabel().Find ('\n') == wxNOT_FOUND &&
                                       text->GetSize().y < 2 * lineHeight
                                   ? "on one line"
                                   : "wrapped") +
                              (text->GetRect().GetRight() < boxAt.GetLeft() ? ", left of the box"
                                                                            : ", over the box") +
                              (text->GetPosition().y == boxAt.y ? ", in its row" : ", elsewhere"));
                    }
                note (problems (frame));
            }
            // On page 1 this is "Cancel", which ends the run.
            click (frame, ID_BACK);
        });
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    const std::vector<std::string> pressed{kPage1Warning, "licence kept", "box kept",
                                           "red line on one line, left of the box, in its row",
                                           "nothing lost"};
    std::vector<std::string> expected{"window shown"};
    expected.insert (expected.end(), pressed.begin(), pressed.end());
    expected.insert (expected.end(), pressed.begin(), pressed.end());
    EXPECT_EQ (run.notes, expected) << run.errors;
}

// The dialog that tells of a failure keeps every path whole on one line, however long: a long
// line is broken after a colon only.
TEST (MyFrame, MessageDialogNeverBreaksAPath)
{
    RunResult run = runInstaller (
        {}, {},
        [] (MyFrame& frame, const FakePlatform::Note& note)
        {
            // A long path with no colon in it, so the only place the first message may break is
            // after "write <path>:".
            const wxString path = "/usr/local/lib/vst3/.Klarvine_2_DEMO.vst3-a1b2c3/Contents/"
                                  "x86_64-linux/Klarvine_2_DEMO.so";
            for (const wxString& message :
                 {"Installation failed: Cannot write " + path + ": read-only file system",
                  "Could not start the installer with administrator rights.\nsudo " + path + " -s"})
            {
                wxDialog* dialog = makeMessageDialog (&frame, message, "Error");
                dialog->Show();
                settle();
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* text = dynamic_cast<wxStaticText*> (child))
                    {
                        wxString label = text->GetLabel();
                        // Putting ": " back where a break follows a colon must give the message as
                        // passed in. A break anywhere else, or a changed word, makes the two
                        // differ. The second message's own newline is left as it is on both sides.
                        wxString joined = label;
                        joined.Replace (":\n", ": ");
                        int width = 0;
                        // width is the widest line as the toolkit measures it, which the text
                        // control must at least match.
                        for (const wxString& line : wxSplit (label, '\n', '\0'))
                            width = std::max (width, text->GetTextExtent (line).x);
                        note (label.Find (path) != wxNOT_FOUND && joined == message
                                  ? "path whole, words as given"
                                  : "changed: " + label.ToStdString());
                        note (text->GetSize().x >= width ? "wide enough" : "too narrow");
                        note (wxRect (dialog->GetClientSize()).Contains (text->GetRect())
                                  ? "inside"
                                  : "cut off");
                    }
                // Destroyed before the next message, so the dialog's children are not counted
                // twice.
                dialog->Destroy();
            }
            click (frame, ID_BACK);
        });
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    const std::vector<std::string> each{"path whole, words as given", "wide enough", "inside"};
    std::vector<std::string> expected{"window shown"};
    expected.insert (expected.end(), each.begin(), each.end());
    expected.insert (expected.end(), each.begin(), each.end());
    EXPECT_EQ (run.notes, expected) << run.errors;
}

// Every text whole on each page, at Debian's fonts, and one screenshot per page.
TEST (MyFrame, PagesShowEveryTextWholeAndAreCaptured)
{
    RunResult run = runInstaller (
        {}, {},
        [] (MyFrame& frame, const FakePlatform::Note& note)
        {
            // For each page this notes the column line, each text, the layout check and whether
            // the screenshot was written to the screenshot folder.
            auto page = [&] (const std::string& name)
            {
                note (columns (frame));
                for (const std::string& text : texts (frame))
                    note (text);
                note (problems (frame));
                std::string path =
                    std::string (KLARVINE_SCREENSHOT_DIR) + "/installer-" + name + ".png";
                note (name + (capturePage (frame, path) ? " captured" : " not captured"));
            };
            // The first "Next" with the box clear stays on page 1 and brings up the red line, so
            // page 1 is captured with it.
            click (frame, ID_NEXT); // the box clear: with the red line
            page ("page1");
            setAgree (frame, true);
            click (frame, ID_NEXT);
            page ("page2");
            // The install runs here, so its notes come between page 2's capture and page 3's
            // measures.
            click (frame, ID_NEXT);
            page ("page3");
            // On page 3 the next button is "Close", which ends the run.
            click (frame, ID_NEXT);
        });
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    const std::vector<std::string> expected{
        "window shown",
        // The red line takes its one line's width in Debian's sans face; the box stands beside it.
        "20+520 20+520 20+504 20+419 448+100 100+100 360+100",
        "text Welcome!",
        "text This is the Brass Wick setup wizard for Klarvine DEMO 2.0. This program will guide "
        "you through the software installation process.",
        "text You must agree to the license terms in order to proceed.",
        "nothing lost",
        "page1 captured",
        "20+460 100+100 360+100",
        "text Please shut down any audio-related programs before proceeding. They will sometimes "
        "interfere with the installation.",
        "nothing lost",
        "page2 captured",
        "install",
        "batch temp_brasswick_0.bat tar",
        "batch temp_brasswick_1.bat REG 907",
        "20 20+460 20+460 20+460 20+420 115+310 100+100 360+100",
        "text Thank You!",
        "text Klarvine DEMO 2.0 has been installed.",
        "text The Lexibound Dictionary",
        "text We also run the Lexibound Dictionary (lexibound.example).",
        "text It's a great source for perfect rhymes, half rhymes, assonant rhymes, and "
        "multi-rhymes. Results are readable, and multi-word searches scan over a million phrases.",
        "nothing lost",
        "page3 captured",
    };
    // The page 1 line lists seven shown controls, and "page1 captured" relies on capturePage
    // writing the file.
    EXPECT_EQ (run.notes, expected) << run.errors;
}

} // namespace
