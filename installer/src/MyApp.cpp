// The application objects, the road the command line names, and the wizard window's static event
// table.
#include "MyApp.h"

#include "Full.h"
#ifdef __WXMSW__
#include "PlatformWindows.h"
#endif

#include <wx/arrstr.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <exception>

namespace
{

// The second switch is the one the relaunch hands the elevated copy; the usage text leaves it out.
const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "s", "silent", "disables the GUI", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_SWITCH, nullptr, Installer::kRelaunchedSwitch, "started elevated by itself",
     wxCMD_LINE_VAL_NONE, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_HIDDEN},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

constexpr const char* kNotElevated = "Could not start the installer with administrator rights.";

void describeCommandLine (wxCmdLineParser& parser)
{
    parser.SetDesc (kCommandLine);
    parser.SetSwitchChars ("-");
}

// Starts the elevated copy, and says so when it cannot be started. The path goes to the system in
// the file system's own encoding, and whole: a relative one would be looked up wherever the
// elevated copy starts. The copy that was itself started so, and is still not elevated, ends
// there: it would start another copy that again is not, for ever.
void relaunch (Installer::Platform& platform, bool relaunched)
{
    // The platform's words hold the path as the file system spells it.
    wxString why;
    if (!relaunched)
    {
        wxFileName program (wxStandardPaths::Get().GetExecutablePath());
        program.MakeAbsolute();
#ifdef __WXMSW__
        // The narrow shell call reads the system's code page; a path it cannot carry exactly is
        // not started at all rather than as some other path.
        std::string path;
        try
        {
            path = Installer::narrowPath (program.GetFullPath().ToStdWstring());
        }
        catch (const std::exception&)
        {
        }
#else
        wxCharBuffer buffer = program.GetFullPath().fn_str();
        std::string path = buffer.data() ? buffer.data() : "";
#endif
        if (path.empty())
            why = "It cannot start itself again from \"" + program.GetFullPath() + "\".";
        else
        {
            std::string answer = platform.relaunchElevated (path);
            if (answer.empty())
                return;
            why = wxString (answer.c_str(), *wxConvFileName);
        }
    }
    wxLogError ("%s", why.empty() ? wxString (kNotElevated) : wxString (kNotElevated) + "\n" + why);
    wxLog::FlushActive();
}

// Errors and warnings in the dialog that never breaks a path, several at once in one.
class MessageLog : public wxLogGui
{
private:
    void DoShowSingleLogMessage (const wxString& message, const wxString& title, int) override
    {
        show (message, title);
    }
    void DoShowMultipleLogMessages (const wxArrayString& messages, const wxArrayInt&,
                                    const wxArrayLong&, const wxString& title, int) override
    {
        show (wxJoin (messages, '\n', '\0'), title);
    }
    static void show (const wxString& message, const wxString& title)
    {
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        wxDialog* dialog =
            makeMessageDialog (parent && parent->IsShown() ? parent : nullptr, message, title);
        dialog->ShowModal();
        dialog->Destroy();
    }
};

// Nobody sees a dialog on the silent road: a failed install is told on the error output.
// A silent install that worked says where the bundle now is, on one line of the output.
template <typename Install> bool installReporting (Installer::Platform& platform, Install install)
{
    try
    {
        install();
        std::printf ("Klarvine DEMO 2.0 has been installed: %s\n", platform.bundleFolder().c_str());
        std::fflush (stdout);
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
    delete wxLog::SetActiveTarget (new MessageLog);
}

MyApp::MyApp (Installer::Platform& p) : platform (p)
{
    delete wxLog::SetActiveTarget (new MessageLog);
}

bool MyApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;

    if (platform.isElevated())
    {
        MyFrame* frame = new MyFrame (platform);
        frame->Show (!silentMode);
        if (silentMode && !installReporting (platform, [frame] { frame->InstallSilently(); }))
        {
            frame->Destroy();
            return false;
        }
        return true;
    }

    // Only the marker goes to the elevated copy: it shows the wizard. This copy ends with -1.
    relaunch (platform, relaunched);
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
    relaunched = parser.Found (Installer::kRelaunchedSwitch);
#ifdef __WXMSW__
    // A program of the GUI subsystem has no console of its own: what the silent road says reaches
    // the console it was started from only through that console.
    if (silentMode)
        Installer::attachParentConsole();
#endif
    return true;
}

MySilentApp::MySilentApp (Installer::Platform& p, bool r) : platform (p), relaunched (r) {}

bool MySilentApp::OnInit()
{
    if (platform.isElevated())
        return installReporting (platform, [this] { InstallCarriedBundle (platform); });
    relaunch (platform, relaunched);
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
    bool relaunched = false;
    {
        wxLogNull quiet;
        wxMessageOutputStderr output;
        wxMessageOutput* previous = wxMessageOutput::Set (&output);
        wxCmdLineParser parser (argc, argv);
        describeCommandLine (parser);
        int parsed = parser.Parse();
        silent = parsed == 0 && parser.Found ("s");
        relaunched = parsed == 0 && parser.Found (Installer::kRelaunchedSwitch);
        wxMessageOutput::Set (previous);
        if (parsed != 0)
            return -1;
    }
    if (silent)
        wxApp::SetInstance (new MySilentApp (platform, relaunched));
    else
        wxApp::SetInstance (makeWizardApp());
    return wxEntry (argc, argv);
}
