// The program's start-up roads: command line, elevation, relaunch, silent install, exit codes.
#include "Full.h"
#include "InstallerRun.h"

#include <gtest/gtest.h>

namespace
{

using namespace InstallerTest;

TEST (MyApp, CommandLineChoosesTheRoad)
{
    const std::vector<std::string> silentInstall{"install", "batch temp_brasswick_0.bat tar",
                                                 "batch temp_brasswick_1.bat REG 907",
                                                 "no window shown"};
    const std::vector<std::string> relaunch{"relaunch installer_app_tests"};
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
        {"--silent, elevated: silent install", {"--silent"}, {}, 0, silentInstall, {}},
        {"-s, not elevated: relaunch without it", {"-s"}, {false}, 255, relaunch, {}},
        {"no switch, not elevated: relaunch", {}, {false}, 255, relaunch, {}},
        {"unknown option",
         {"-h"},
         {},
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
        {"silent install that fails", {"-s"}, {true, true, true}, 255, {"install"}, {"Unhandled"}},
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
    }
}

} // namespace
