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
    const std::string cannotStart = "Could not start the installer with administrator rights.";
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        FakePlatform::Setup setup;
        int exitCode; // 255 is the toolkit's -1
        std::vector<std::string> notes;
        std::vector<std::string> errors; // each must appear in the error output
        bool usage = false;              // the usage text is shown, without the hidden switch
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
         {"relaunch installer_app_tests", "log " + cannotStart, "The fake did not start it."},
         {}},
        {"the relaunched copy, still not elevated, ends there",
         {"--relaunched"},
         {false},
         255,
         {"log " + cannotStart},
         {}},
        {"... on the silent road too",
         {"-s", "--relaunched"},
         userNoDisplay,
         255,
         {},
         {cannotStart + "\n"}},
        {"the relaunched copy, elevated: the wizard",
         {"--relaunched"},
         {},
         0,
         {"window shown", "Welcome! [Cancel|Next] licence agree=0"},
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
         {"Unknown option 'h'", "Usage:", "disables the GUI"},
         true},
        {"slash is no switch character",
         {"/s"},
         {},
         255,
         {},
         {"Unexpected parameter '/s'", "Usage:"},
         true},
        {"a stray parameter", {"-s", "extra"}, {}, 255, {}, {"Unexpected parameter 'extra'"}, true},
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
        EXPECT_EQ (run.errors.find ("Usage:") != std::string::npos, c.usage) << run.errors;
        EXPECT_EQ (run.errors.find ("relaunched"), std::string::npos) << run.errors;
        // A silent install that worked says where the bundle is, in one line; nothing else does.
        bool installed = c.notes == silentInstall && c.exitCode == 0;
        const std::string said = "Klarvine DEMO 2.0 has been installed: /";
        EXPECT_EQ (run.output.rfind (said, 0) == 0, installed) << run.output;
        if (installed)
        {
            EXPECT_EQ (run.output.find ('\n'), run.output.size() - 1) << run.output;
            EXPECT_NE (run.output.find ("/klarvine_app_"), std::string::npos) << run.output;
            EXPECT_NE (run.output.find ("/Klarvine_2_DEMO.vst3\n"), std::string::npos)
                << run.output;
        }
        else
        {
            EXPECT_EQ (run.output, "") << run.output;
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
// which reports what it received: its own path, the marker, and the display. Without pkexec, or
// when it refuses, the user is told so and given the command that works instead, on a line of
// its own. A copy that pkexec started without rights ends with the message, and starts no other.
TEST (MyApp, RelaunchHandsTheElevatedCopyItsWholePathAndTheDisplay)
{
    const char* display = std::getenv ("DISPLAY");
    ASSERT_NE (display, nullptr) << "runs under an X server";
    TempRoot root;
    fs::path report = root.path / "report";
    enum class Pkexec
    {
        elevates,   // runs the program, which reports
        missing,    // no pkexec on the path
        answers126, // the user dismissed its dialog
        answers127, // not authorized
        asTheUser,  // runs the program with the user's own rights
    };
    auto standIn = [&] (Pkexec kind)
    {
        fs::path bin = root.path / ("bin" + std::to_string (int (kind)));
        std::string script = "#!/bin/sh\n";
        if (kind == Pkexec::elevates)
            script += "exec /usr/bin/env -i KLARVINE_PROBE_REPORT=" +
                      Installer::shellQuoted (report.string()) + " \"$@\"\n";
        else if (kind == Pkexec::asTheUser)
            script += "exec \"$@\"\n";
        else
            script += kind == Pkexec::answers126 ? "exit 126\n" : "exit 127\n";
        if (kind != Pkexec::missing)
        {
            writeFile (bin / "pkexec", script);
            fs::permissions (bin / "pkexec", fs::perms (0755));
        }
        return bin.string() + ":/usr/bin:/bin";
    };
    const char* xauthority = std::getenv ("XAUTHORITY");
    ASSERT_NE (xauthority, nullptr) << "runs under xvfb-run, which sets one";
    const std::string cannotStart = "Could not start the installer with administrator rights.";

    struct Case
    {
        const char* what;
        const char* folder;
        const char* argument; // after the program, or none
        bool relative;        // started as ./installer from its folder
        bool display;         // DISPLAY and XAUTHORITY set, or neither
        Pkexec pkexec;
        const char* why; // what the user is told, or nothing
    };
    // clang-format off
    const Case cases[] = {
        {"the wizard's road",                  "Téléchargements",     nullptr, false, true,  Pkexec::elevates, nullptr},
        {"the silent road, with a display",    "Téléchargements",     "-s",    false, true,  Pkexec::elevates, nullptr},
        {"the silent road, without a display", "Téléchargements",     "-s",    false, false, Pkexec::elevates, nullptr},
        {"started by a relative path",         "Télé chargements",    "-s",    true,  false, Pkexec::elevates, nullptr},
        {"a folder with = and quotes",         "a=b 'c' \"d\" $(e)", nullptr, false, true,  Pkexec::elevates, nullptr},
        {"no pkexec: the wizard says so",      "Téléchargements",     nullptr, false, true,  Pkexec::missing,
         "pkexec, which would ask for the password, is missing. Install it as root instead:"},
        {"no pkexec: the silent road says so", "Téléchargements",     "-s",    false, false, Pkexec::missing,
         "pkexec, which would ask for the password, is missing. Install it as root instead:"},
        {"pkexec dismissed",                   "a b",                 "-s",    false, false, Pkexec::answers126,
         "pkexec refused to start it (status 126). Install it as root instead:"},
        {"pkexec not authorized",              "Téléchargements",     nullptr, false, true,  Pkexec::answers127,
         "pkexec refused to start it (status 127). Install it as root instead:"},
        {"the copy is not elevated either",    "Téléchargements",     "-s",    false, true,  Pkexec::asTheUser, ""},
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
                                     {{"PATH", standIn (c.pkexec)},
                                      {"DISPLAY", c.display ? display : ""},
                                      {"XAUTHORITY", c.display ? xauthority : ""}});
        EXPECT_EQ (run.exitCode, 255) << run.errors;
        if (c.pkexec == Pkexec::elevates)
        {
            EXPECT_EQ (readFile (report), "program " + program.string() +
                                              "\narguments --relaunched\n" + "DISPLAY " +
                                              (c.display ? display : "(none)") + "\nXAUTHORITY " +
                                              (c.display ? xauthority : "(none)") + "\n")
                << run.errors;
            EXPECT_EQ (run.errors.find (cannotStart), std::string::npos) << run.errors;
            continue;
        }
        EXPECT_FALSE (fs::exists (report));
        // Told once: the copy without rights started no other.
        size_t told = run.errors.find (cannotStart);
        ASSERT_NE (told, std::string::npos) << run.errors;
        EXPECT_EQ (run.errors.find (cannotStart, told + 1), std::string::npos) << run.errors;
        std::string rest = run.errors.substr (told + cannotStart.size());
        if (*c.why == '\0')
        {
            EXPECT_EQ (rest, "\n");
            continue;
        }
        // Appended: GCC 12 at -O3 warns falsely of overlapping copies in operator+.
        std::string expected = "\n";
        expected += c.why;
        expected += "\nsudo ";
        expected += Installer::shellWord (program.string());
        expected += " -s\n";
        EXPECT_EQ (rest, expected);
    }
    EXPECT_EQ (Installer::shellWord ("/home/josé/Téléchargements/installer"),
               "/home/josé/Téléchargements/installer");
    EXPECT_EQ (Installer::shellWord ("/home/a b/it's"), "'/home/a b/it'\\''s'");
}

} // namespace
