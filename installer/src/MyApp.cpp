// The application objects, the road the command line names, and the wizard window's static event
// table.
#include "MyApp.h"

#include "Full.h"
#ifdef __WXMSW__
#include "PlatformWindows.h"
#endif

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <exception>

namespace
{

const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "s", "silent", "disables the GUI", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

void describeCommandLine (wxCmdLineParser& parser)
{
    parser.SetDesc (kCommandLine);
    parser.SetSwitchChars ("-");
}

// Starts the elevated copy, and says so when it cannot be started. The path goes to the system in
// the file system's own encoding, and whole: a relative one would be looked up wherever the
// elevated copy starts.
void relaunch (Installer::Platform& platform)
{
    wxFileName program (wxStandardPaths::Get().GetExecutablePath());
    program.MakeAbsolute();
#ifdef __WXMSW__
    // The narrow shell call reads the system's code page; a path it cannot carry exactly is not
    // started at all rather than as some other path.
    std::string path;
    try
    {
        path = Installer::narrowPath (program.GetFullPath().ToStdWstring());
    }
    catch (const std::exception&)
    {
    }
    if (path.empty() || !platform.relaunchElevated (path))
#else
    wxCharBuffer path = program.GetFullPath().fn_str();
    if (!path.data() || *path.data() == '\0' || !platform.relaunchElevated (path.data()))
#endif
    {
        wxLogError ("Could not start the installer with administrator rights from \"%s\".",
                    program.GetFullPath());
        wxLog::FlushActive();
    }
}

// Nobody sees a dialog on the silent road: a failed install is told on the error output.
template <typename Install> bool installReporting (Install install)
{
    try
    {
        install();
        return true;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "Installation failed: %s\n", error.what());
        return false;
    }
}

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
        if (silentMode && !installReporting ([frame] { frame->InstallSilently(); }))
        {
            frame->Destroy();
            return false;
        }
        return true;
    }

    // No arguments go to the elevated copy: it shows the wizard. This copy ends with -1.
    relaunch (platform);
    return false;
}

int MyApp::OnRun()
{
#ifdef __WXMSW__
    // The silent road has done its work and closed its hidden window inside OnInit, before the
    // main loop ran; the toolkit would not end the loop for that window, which would then wait
    // for ever.
    if (silentMode)
        return 0;
#endif
    return wxApp::OnRun();
}

int MyApp::OnExit()
{
    return 0;
}

void MyApp::OnInitCmdLine (wxCmdLineParser& parser)
{
    describeCommandLine (parser);
}

bool MyApp::OnCmdLineParsed (wxCmdLineParser& parser)
{
    silentMode = parser.Found ("s");
    return true;
}

MySilentApp::MySilentApp (Installer::Platform& p) : platform (p) {}

bool MySilentApp::OnInit()
{
    if (platform.isElevated())
        return installReporting ([this] { InstallCarriedBundle (platform); });
    relaunch (platform);
    return false;
}

int MySilentApp::OnRun()
{
    return 0;
}

int runSetup (int argc, char** argv, Installer::Platform& platform,
              const std::function<wxApp*()>& makeWizardApp)
{
    // The table and switch characters that MyApp reads; a refused command line shows its usage
    // here, through the error output, as the toolkit would.
    bool silent = false;
    {
        wxLogNull quiet;
        wxMessageOutputStderr output;
        wxMessageOutput* previous = wxMessageOutput::Set (&output);
        wxCmdLineParser parser (argc, argv);
        describeCommandLine (parser);
        int parsed = parser.Parse();
        silent = parsed == 0 && parser.Found ("s");
        wxMessageOutput::Set (previous);
        if (parsed != 0)
            return -1;
    }
    if (silent)
        wxApp::SetInstance (new MySilentApp (platform));
    else
        wxApp::SetInstance (makeWizardApp());
    return wxEntry (argc, argv);
}
