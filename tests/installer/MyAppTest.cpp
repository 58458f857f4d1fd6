// The program's start-up roads: command line, elevation, relaunch, silent install, exit codes.
#include "Full.h"
#include "InstallerRun.h"
#include "PlatformLinux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

namespace
{

using namespace InstallerTest;

// The program the runs come from, as the relaunch names it.
const std::string kTestProgram = (fs::canonical ("/proc/self/exe")).string();

TEST (MyApp, CommandLineChoosesTheRoad)
{
    // The silent road runs without the toolkit's GUI: no window, and no display needed.
    const std::vector<std::string> silentInstall{"install", "batch temp_brasswick_0.bat tar",
                                                 "batch temp_brasswick_1.bat REG 907"};
    const std::vector<std::string> relaunch{"relaunch installer_app_tests"};
    FakePlatform::Setup noDisplay;
    noDisplay.display = false;
    FakePlatform::Setup userNoDisplay = noDisplay;
    userNoDisplay.elevated = false;
    FakePlatform::Setup failingNoDisplay = noDisplay;
    failingNoDisplay.installFails = true;
    FakePlatform::Setup relaunchFails;
    relaunchFails.elevated = false;
    relaunchFails.relaunchStarts = false;
    FakePlatform::Setup relaunchFailsNoDisplay = relaunchFails;
    relaunchFailsNoDisplay.display = false;
    const std::string cannotStart = "Could not start the installer with administrator rights from";
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        FakePlatform::Setup setup;
        int exitCode; // 255 is the toolkit's -1
        std::vector<std::string> notes;
        std::vector<std::string> errors; // each must appear in the error output
    };
    const Case cases[] = {
        {"no switch, elevated: the wizard",
         {},
         {},
         0,
         {"window shown", "Welcome! [Cancel|Next] licence agree=0"},
         {}},
        {"-s, elevated: silent install", {"-s"}, {}, 0, silentInstall, {}},
        {"-s without a display", {"-s"}, noDisplay, 0, silentInstall, {}},
        {"--silent without a display", {"--silent"}, noDisplay, 0, silentInstall, {}},
        {"the switch twice in one word", {"-ss"}, noDisplay, 0, silentInstall, {}},
        {"-s, not elevated: relaunch without it", {"-s"}, userNoDisplay, 255, relaunch, {}},
        {"no switch, not elevated: relaunch", {}, {false}, 255, relaunch, {}},
        {"a relaunch that cannot start is reported",
         {},
         relaunchFails,
         255,
         {"relaunch installer_app_tests", "log " + cannotStart + " \"" + kTestProgram + "\"."},
         {}},
        {"... on the silent road too",
         {"-s"},
         relaunchFailsNoDisplay,
         255,
         relaunch,
         {cannotStart}},
        {"unknown option, without a display",
         {"-h"},
         noDisplay,
         255,
         {},
         {"Unknown option 'h'", "Usage:", "disables the GUI"}},
        {"slash is no switch character",
         {"/s"},
         {},
         255,
         {},
         {"Unexpected parameter '/s'", "Usage:"}},
        {"a stray parameter", {"-s", "extra"}, {}, 255, {}, {"Unexpected parameter 'extra'"}},
        {"silent install that fails",
         {"-s"},
         failingNoDisplay,
         255,
         {"install"},
         {"Installation failed: the bundle folder is in use\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        RunResult run = runInstaller (c.arguments, c.setup,
                                      [] (MyFrame& frame, const FakePlatform::Note& note)
                                      {
                                          note (describePage (frame));
                                          click (frame, ID_BACK); // "Cancel" ends the wizard
                                      });
        EXPECT_EQ (run.exitCode, c.exitCode) << run.errors;
        EXPECT_EQ (run.notes, c.notes) << run.errors;
        for (const std::string& error : c.errors)
            EXPECT_NE (run.errors.find (error), std::string::npos) << error << " in:\n"
                                                                   << run.errors;
        if (c.errors.empty())
        {
            EXPECT_EQ (run.errors.find ("Usage:"), std::string::npos) << run.errors;
        }
    }
}

struct ProgramRun
{
    int exitCode = -1;
    std::string errors;
};

// Runs a program in `folder` with the environment changed as given (an empty value unsets).
ProgramRun runProgram (const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::map<std::string, std::string>& environment)
{
    int errorPipe[2];
    if (::pipe (errorPipe) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (errorPipe[1], 2);
        ::close (errorPipe[0]);
        ::close (errorPipe[1]);
        for (const auto& [name, value] : environment)
            value.empty() ? ::unsetenv (name.c_str()) : ::setenv (name.c_str(), value.c_str(), 1);
        ::setenv ("NO_AT_BRIDGE", "1", 1);
        ::setenv ("GSETTINGS_BACKEND", "memory", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        ::alarm (30); // kept across exec: a program that hangs ends the run
        if (::chdir (folder.c_str()) == 0)
            ::execv (argv[0], argv.data());
        ::_exit (127);
    }
    ::close (errorPipe[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read (errorPipe[0], buffer, sizeof buffer)) > 0;)
        run.errors.append (buffer, size_t (n));
    ::close (errorPipe[0]);
    int status = 0;
    ::waitpid (child, &status, 0);
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1000 - WTERMSIG (status);
    return run;
}

// The relaunch from a folder whose name the C locale cannot carry, or that holds "=" or quotes:
// a stand-in for pkexec clears the environment as pkexec does and starts the program it is given,
// which reports what it received: its own path, no arguments, and the display.
TEST (MyApp, RelaunchHandsTheElevatedCopyItsWholePathAndTheDisplay)
{
    const char* display = std::getenv ("DISPLAY");
    ASSERT_NE (display, nullptr) << "runs under an X server";
    TempRoot root;
    fs::path bin = root.path / "bin";
    fs::path report = root.path / "report";
    writeFile (bin / "pkexec", "#!/bin/sh\nexec /usr/bin/env -i KLARVINE_PROBE_REPORT=" +
                                   Installer::shellQuoted (report.string()) + " \"$@\"\n");
    fs::permissions (bin / "pkexec", fs::perms (0755));
    const std::string path = bin.string() + ":/usr/bin:/bin";
    const char* xauthority = std::getenv ("XAUTHORITY");
    ASSERT_NE (xauthority, nullptr) << "runs under xvfb-run, which sets one";
    const std::string cannotStart = "Could not start the installer with administrator rights";

    struct Case
    {
        const char* what;
        const char* folder;
        const char* argument; // after the program, or none
        bool relative;        // started as ./installer from its folder
        bool display;         // DISPLAY and XAUTHORITY set, or neither
        bool pkexec;          // the stand-in on the path, or no pkexec at all
    };
    // clang-format off
    const Case cases[] = {
        {"the wizard's road",                  "Téléchargements",     nullptr, false, true,  true},
        {"the silent road, with a display",    "Téléchargements",     "-s",    false, true,  true},
        {"the silent road, without a display", "Téléchargements",     "-s",    false, false, true},
        {"started by a relative path",         "Télé chargements",    "-s",    true,  false, true},
        {"a folder with = and quotes",         "a=b 'c' \"d\" $(e)", nullptr, false, true,  true},
        {"no pkexec: the wizard says so",      "Téléchargements",     nullptr, false, true,  false},
        {"no pkexec: the silent road says so", "Téléchargements",     "-s",    false, false, false},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        fs::path folder = root.path / c.folder;
        fs::path program = folder / "installer";
        fs::remove_all (folder);
        fs::create_directories (folder);
        fs::copy_file (KLARVINE_RELAUNCH_PROBE, program);
        fs::remove (report);

        std::vector<std::string> arguments{c.relative ? "./installer" : program.string()};
        if (c.argument)
            arguments.push_back (c.argument);
        ProgramRun run = runProgram (arguments, folder,
                                     {{"PATH", c.pkexec ? path : (root.path / "empty").string()},
                                      {"DISPLAY", c.display ? display : ""},
                                      {"XAUTHORITY", c.display ? xauthority : ""}});
        EXPECT_EQ (run.exitCode, 255) << run.errors;
        if (c.pkexec)
        {
            EXPECT_EQ (readFile (report), "program " + program.string() + "\narguments 0\n" +
                                              "DISPLAY " + (c.display ? display : "(none)") +
                                              "\nXAUTHORITY " +
                                              (c.display ? xauthority : "(none)") + "\n")
                << run.errors;
        }
        else
        {
            EXPECT_NE (run.errors.find (cannotStart), std::string::npos) << run.errors;
            EXPECT_FALSE (fs::exists (report));
        }
    }
}

} // namespace
