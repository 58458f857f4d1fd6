// The application object and the wizard window's static event table.
#include "MyApp.h"

#include "Full.h"

#include <wx/cmdline.h>
#include <wx/stdpaths.h>

namespace
{

const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "s", "silent", "disables the GUI", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

} // namespace

wxBEGIN_EVENT_TABLE (MyFrame, wxFrame) EVT_BUTTON (ID_BACK, MyFrame::OnBtnBack)
    EVT_BUTTON (ID_NEXT, MyFrame::OnBtnNext) EVT_BUTTON (ID_OPEN_BROWSER, MyFrame::OnBtnLxUrl)
        wxEND_EVENT_TABLE()

            MyApp::MyApp()
    : systemPlatform (Installer::makeSystemPlatform()), platform (*systemPlatform)
{
}

MyApp::MyApp (Installer::Platform& p) : platform (p) {}

bool MyApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;

    if (platform.isElevated())
    {
        MyFrame* frame = new MyFrame (platform);
        frame->Show (!silentMode);
        if (silentMode)
            frame->InstallSilently();
        return true;
    }

    // No arguments go to the elevated copy: it shows the wizard. This copy ends with -1.
    std::string executable (wxStandardPaths::Get().GetExecutablePath().mb_str());
    platform.relaunchElevated (executable);
    return false;
}

int MyApp::OnRun()
{
    return wxApp::OnRun();
}

int MyApp::OnExit()
{
    return 0;
}

void MyApp::OnInitCmdLine (wxCmdLineParser& parser)
{
    parser.SetDesc (kCommandLine);
    parser.SetSwitchChars ("-");
}

bool MyApp::OnCmdLineParsed (wxCmdLineParser& parser)
{
    silentMode = parser.Found ("s");
    return true;
}
