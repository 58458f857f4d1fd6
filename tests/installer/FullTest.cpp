// The wizard's pages and transitions, driven through its buttons in a real window under Xvfb.
#include "Full.h"
#include "InstallerRun.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

namespace
{

using namespace InstallerTest;

const std::string kPage1 = "Welcome! [Cancel|Next] licence agree=0";
const std::string kPage1Warning = "Welcome! [Cancel|Next] licence warning agree=0";
const std::string kPage1Ticked = "Welcome! [Cancel|Next] licence agree=1";
const std::string kPage1WarningTicked = "Welcome! [Cancel|Next] licence warning agree=1";
const std::string kPage2 = "Please shut down [Back|Install]";
const std::string kPage3 = "Thank You! [Open Lexibound in web browser|Back|Close]";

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
    std::vector<std::string> notes; // what the step makes happen, then the page it leaves on screen
};

// Plays the steps in one program run; the expected notes of every step follow its "step" line.
RunResult walk (const std::vector<Step>& steps, FakePlatform::Setup setup,
                std::vector<std::string>& expected)
{
    expected = {"window shown", "start", kPage1};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        expected.push_back ("step " + std::to_string (i));
        expected.insert (expected.end(), steps[i].notes.begin(), steps[i].notes.end());
    }
    return runInstaller ({}, setup,
                         [steps] (MyFrame& frame, const FakePlatform::Note& note)
                         {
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
                                     frame.Close();
                                     return;
                                 }
                                 if (!alive || alive->IsBeingDeleted() || !alive->IsShown())
                                     return;
                                 note (describePage (frame));
                             }
                         });
}

void expectWalk (const char* what, const std::vector<Step>& steps, FakePlatform::Setup setup = {})
{
    SCOPED_TRACE (what);
    std::vector<std::string> expected;
    RunResult run = walk (steps, setup, expected);
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    EXPECT_EQ (run.notes, expected) << run.errors;
}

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
    expectWalk ("Cancel on page 1", {{Action::back, {}}});
    expectWalk ("close box on page 2",
                {{Action::tick, {kPage1Ticked}}, {Action::next, {kPage2}}, {Action::closeBox, {}}});
    expectWalk ("close box on page 1", {{Action::closeBox, {}}});
}

TEST (MyFrame, FailuresAreLoggedAndTheWizardStays)
{
    expectWalk ("a failing install stays on page 2",
                {
                    {Action::tick, {kPage1Ticked}},
                    {Action::next, {kPage2}},
                    {Action::next,
                     {"install", "log Installation failed: the bundle folder is in use", kPage2}},
                    {Action::closeBox, {}},
                },
                {true, true, true});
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

// Positions and sizes of every control on each page, and one screenshot per page.
TEST (MyFrame, PagesSitWhereTheyBelongAndAreCaptured)
{
    auto layout = [] (MyFrame& frame)
    {
        std::string line;
        for (wxWindow* child : frame.GetChildren().GetFirst()->GetData()->GetChildren())
        {
            if (!child->IsShown())
                continue;
            wxPoint at = child->GetPosition();
            line += (line.empty() ? "" : " ") + std::to_string (at.x) + "," + std::to_string (at.y);
            auto* text = dynamic_cast<wxStaticText*> (child);
            if (!text || text->GetLabel() != "Thank You!")
                line += ":" + std::to_string (child->GetSize().x) + "x" +
                        std::to_string (child->GetSize().y);
            else
                line += text->GetSize().x >= text->GetBestSize().x &&
                                text->GetSize().y >= text->GetBestSize().y
                            ? "(fits)"
                            : "(clipped " + std::to_string (text->GetSize().x) + "x" +
                                  std::to_string (text->GetSize().y) + " < " +
                                  std::to_string (text->GetBestSize().x) + "x" +
                                  std::to_string (text->GetBestSize().y) + ")";
        }
        return line;
    };
    RunResult run = runInstaller (
        {}, {},
        [layout] (MyFrame& frame, const FakePlatform::Note& note)
        {
            auto page = [&] (const std::string& name)
            {
                note (layout (frame));
                std::string path =
                    std::string (KLARVINE_SCREENSHOT_DIR) + "/installer-" + name + ".png";
                note (name + (capturePage (frame, path) ? " captured" : " not captured"));
            };
            click (frame, ID_NEXT);
            page ("page1");
            setAgree (frame, true);
            click (frame, ID_NEXT);
            page ("page2");
            click (frame, ID_NEXT);
            page ("page3");
            click (frame, ID_NEXT);
        });
    EXPECT_EQ (run.exitCode, 0) << run.errors;
    const std::vector<std::string> expected{
        "window shown",
        "20,10:520x30 20,50:520x40 20,90:504x250 20,355:360x20 390,355:100x20 100,390:100x30 "
        "360,390:100x30",
        "page1 captured",
        "20,50:460x40 100,390:100x30 360,390:100x30",
        "page2 captured",
        "install",
        "batch temp_brasswick_0.bat tar",
        "batch temp_brasswick_1.bat REG 907",
        "20,10(fits) 20,50:460x40 20,130:460x30 20,170:460x30 20,200:420x30 115,270:310x30 "
        "100,390:100x30 360,390:100x30",
        "page3 captured",
    };
    EXPECT_EQ (run.notes, expected) << run.errors;
}

} // namespace
