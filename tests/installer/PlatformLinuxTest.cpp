// The Linux layer's browser start: as the user who started the installer, never as root.
#include "PlatformLinux.h"
#include "InstallerTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using namespace Installer;
using namespace InstallerTest;

TEST (PlatformLinux, BrowserOpensAsTheInvokingUserNeverAsRoot)
{
    // Dropping to another user's ids needs root, so a run as an ordinary user is skipped rather
    // than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";

    TempRoot root;
    // The folders are opened up (0755 on the way in, 0777 on the output folder) so that the script
    // can reach the output folder and write its file while it runs as uid 65534.
    fs::permissions (root.path, fs::perms (0755));
    fs::path opened = root.path / "out" / "opened";
    fs::create_directories (opened.parent_path());
    fs::permissions (opened.parent_path(), fs::perms (0777));
    // A browser stand-in that tells who ran it and with what.
    writeFile (root.path / "bin" / "xdg-open", "#!/bin/sh\necho \"$(id -u) $(id -g) $1\" > " +
                                                   shellQuoted (opened.string()) + "\n");
    fs::permissions (root.path / "bin" / "xdg-open", fs::perms (0755));
    fs::permissions (root.path / "bin", fs::perms (0755));

    // The caller's PATH is kept to be restored at the end. The script's folder goes first so that
    // its xdg-open is found before any system one.
    std::string oldPath = std::getenv ("PATH");
    ::setenv ("PATH", ((root.path / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
    struct Case
    {
        const char* variable; // set to "65534" (nobody), or to "0"
        const char* value;
        bool opens;
    };
    // Only a numeric id other than 0 is expected to open. No variable, "0" or a name such as
    // "nobody" must return false and leave no file.
    const Case cases[] = {
        {"PKEXEC_UID", "65534", true}, {"SUDO_UID", "65534", true},
        {nullptr, nullptr, false}, // nobody to hand it to: no browser as root
        {"PKEXEC_UID", "0", false},    {"PKEXEC_UID", "nobody", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.variable ? std::string (c.variable) + "=" + c.value : "neither");
        // Each case starts with no output file and neither variable set, so no result can carry
        // over from an earlier case.
        fs::remove (opened);
        ::unsetenv ("PKEXEC_UID");
        ::unsetenv ("SUDO_UID");
        if (c.variable)
            ::setenv (c.variable, c.value, 1);
        LinuxPlatform platform;
        EXPECT_EQ (platform.openBrowserAsUser ("https://lexibound.example/"), c.opens);
        // The script may finish after the call returns, so the opening cases poll for up to 250 ×
        // 20 ms, five seconds in all.
        for (int i = 0; c.opens && i < 250 && readFile (opened).empty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // The line holds uid, gid and the URL. Both ids must be 65534, so a run as root would
        // write "0 0" and fail.
        EXPECT_EQ (readFile (opened), c.opens ? "65534 65534 https://lexibound.example/\n" : "");
    }
    ::unsetenv ("PKEXEC_UID");
    ::unsetenv ("SUDO_UID");
    ::setenv ("PATH", oldPath.c_str(), 1);
}

} // namespace
