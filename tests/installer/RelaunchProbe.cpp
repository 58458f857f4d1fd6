// The setup program as an ordinary user starts it, for the relaunch tests: the Linux layer, never
// elevated. Started again through the pkexec stand-in (which names a report file in
// KLARVINE_PROBE_REPORT), it writes down what the elevated copy was given and ends; started so
// without the report, it is a copy that again is not elevated.
#include "MyApp.h"
#include "PlatformLinux.h"

#include <unistd.h>

#include <wx/log.h>

#include <cstdlib>
#include <fstream>

namespace
{

class UserPlatform : public Installer::LinuxPlatform
{
public:
    bool isElevated() override { return false; }
};

// Errors go to the error output instead of a dialog that nobody would close.
class StderrApp : public MyApp
{
public:
    using MyApp::MyApp;
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget (new wxLogStderr);
        return MyApp::OnInit();
    }
};

} // namespace

int main (int argc, char** argv)
{
    if (const char* report = std::getenv ("KLARVINE_PROBE_REPORT"))
    {
        std::ofstream out (report);
        char program[4096];
        ssize_t length = ::readlink ("/proc/self/exe", program, sizeof program);
        out << "program " << std::string (program, size_t (length > 0 ? length : 0)) << "\n";
        out << "arguments";
        for (int i = 1; i < argc; ++i)
            out << " " << argv[i];
        out << "\n";
        for (const char* name : {"DISPLAY", "XAUTHORITY"})
        {
            const char* value = std::getenv (name);
            out << name << " " << (value ? value : "(none)") << "\n";
        }
        return 0;
    }
    UserPlatform platform;
    return runSetup (argc, argv, platform, [&] { return new StderrApp (platform); });
}
