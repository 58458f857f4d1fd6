// The Windows setup program under wine64 (run under xvfb-run): silent installs into the test
// prefix's VST 3 folder, failures that leave nothing behind, and the wizard walked with real
// clicks. Wine has no tar: the tests' stand-in is on the prefix's path.
#include "UstarArchive.h"
#include "WindowsTexts.h"
#include "WineSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kInstaller = "installer/installer.exe";
const char* kArchive = "installer/Klarvine_2_DEMO.tar";
// The bundle as it ships (its module stripped), which the archive packs.
const char* kBundle = "ship/Klarvine_2_DEMO.vst3";
const char* kTarStandIn = "testhost/tar-stand-in/tar.exe";
const char* kUninstallSubkey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brass Wick Klarvine DEMO 2.0";
constexpr int kExitFailed = 255; // the toolkit's -1, as a process's status

std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}

[[maybe_unused]] ::testing::Environment* const winePrefix =
    ::testing::AddGlobalTestEnvironment (new WineTest::PrefixEnvironment (
        std::string (WINE_OUTPUT_DIR) + "/prefix", {kInstaller, kTarStandIn}));

class WineInstaller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WineTest::haveWindowsBuild ({kInstaller, kArchive, kBundle, kTarStandIn}))
            GTEST_SKIP() << "no Windows setup program at " << WineTest::windowsBuild();
        ASSERT_TRUE (WineTest::PrefixEnvironment::prefix()->ok())
            << WineTest::PrefixEnvironment::prefix()->why();
        withTar (true);
        clean();
    }
    void TearDown() override
    {
        if (WineTest::PrefixEnvironment::prefix() && WineTest::PrefixEnvironment::prefix()->ok())
            clean();
    }

    WineTest::Prefix& prefix() { return *WineTest::PrefixEnvironment::prefix(); }
    static void withTar (bool on)
    {
        if (on)
            setenv (
                "WINEPATH",
                WineTest::windowsPath (WineTest::windowsBuild() + "/testhost/tar-stand-in").c_str(),
                1);
        else
            unsetenv ("WINEPATH");
    }
    // No VST 3 folder, no uninstall entry, an empty temporary folder.
    void clean()
    {
        std::error_code ec;
        fs::remove_all (prefix().hostPath ("C:\\Program Files\\Common Files\\VST3"), ec);
        prefix().run ({"reg", "delete", kUninstallSubkey, "/f"});
        for (const auto& e : fs::directory_iterator (temporaryFolder(), ec))
            fs::remove_all (e.path(), ec);
    }
    fs::path vst3Folder() { return prefix().hostPath ("C:\\Program Files\\Common Files\\VST3"); }
    fs::path bundleFolder() { return vst3Folder() / "Klarvine_2_DEMO.vst3"; }
    // The prefix's %TEMP%, as wine gives it to its programs.
    fs::path temporaryFolder()
    {
        static const fs::path folder = [this]
        {
            std::string out;
            prefix().run ({"cmd", "/c", "echo", "%TEMP%"}, &out);
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
                out.pop_back();
            return fs::path (prefix().hostPath (out));
        }();
        return folder;
    }
    int install (std::string* out = nullptr, std::string* errors = nullptr)
    {
        return prefix().run ({WineTest::windowsBuild() + "/" + kInstaller, "-s"}, out,
                             std::chrono::seconds (120), errors);
    }
    // Sets the user's TEMP and TMP as the registry keeps them (wine takes them from there); the
    // value is read in UTF-8.
    void setTemporaryFolder (const std::string& windowsPath)
    {
        const char* old = std::getenv ("LC_ALL");
        const std::string kept = old ? old : "";
        setenv ("LC_ALL", "C.UTF-8", 1);
        std::string said;
        for (const char* name : {"TEMP", "TMP"})
            prefix().run ({"reg", "add", "HKCU\\Environment", "/v", name, "/t", "REG_EXPAND_SZ",
                           "/d", windowsPath, "/f"},
                          &said);
        old ? setenv ("LC_ALL", kept.c_str(), 1) : unsetenv ("LC_ALL");
    }

    // Every name below the folder, as the archive names its members ("./", folders end in "/").
    static std::set<std::string> namesBelow (const fs::path& folder)
    {
        std::set<std::string> names{"./"};
        for (const auto& e : fs::recursive_directory_iterator (folder))
            names.insert ("./" + fs::relative (e.path(), folder).generic_string() +
                          (e.is_directory() ? "/" : ""));
        return names;
    }
    // The uninstall entry's values as reg reads them back.
    std::map<std::string, std::string> uninstallValues()
    {
        std::string out;
        std::map<std::string, std::string> values;
        if (prefix().run ({"reg", "query", kUninstallSubkey}, &out) != 0)
            return values;
        std::istringstream lines (out);
        for (std::string line; std::getline (lines, line);)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto type = line.find ("    REG_SZ");
            if (type == std::string::npos)
                continue;
            const std::string name =
                line.substr (line.find_first_not_of (' '), type - line.find_first_not_of (' '));
            const auto data = type + std::string ("    REG_SZ").size();
            values[name] = data + 4 <= line.size() ? line.substr (data + 4) : "";
        }
        return values;
    }
    // What a good install leaves: the packed files as built, the uninstall script, the entry.
    void expectInstalled()
    {
        const std::string build = WineTest::windowsBuild();
        const std::string archive = readFile (fs::path (build) / kArchive);
        const auto entries = Installer::listUstar (archive.data(), int64_t (archive.size()));
        std::set<std::string> packed;
        for (const auto& entry : entries)
        {
            packed.insert (entry.name);
            if (entry.directory)
                continue;
            const std::string installed = readFile (bundleFolder() / entry.name.substr (2));
            const std::string built = readFile (fs::path (build) / kBundle / entry.name.substr (2));
            EXPECT_TRUE (installed == built) << entry.name << ": " << installed.size()
                                             << " bytes installed, " << built.size() << " built";
        }
        packed.insert ("./uninstall.bat");
        EXPECT_EQ (namesBelow (bundleFolder()), packed);
        EXPECT_EQ (readFile (bundleFolder() / "uninstall.bat"), Installer::uninstallBatText());

        const std::map<std::string, std::string> expected{
            {"DisplayName", "Brass Wick Klarvine DEMO 2.0"},
            {"InstallLocation", Installer::kWindowsBundleFolder},
            {"UninstallString", std::string ("\"") + Installer::kWindowsUninstallScript + "\""},
            {"Publisher", "Brass Wick"},
            {"DisplayVersion", ""},
        };
        EXPECT_EQ (uninstallValues(), expected);
    }
    void expectNothingLeftInTemp()
    {
        std::error_code ec;
        EXPECT_TRUE (fs::is_empty (temporaryFolder(), ec) || !fs::exists (temporaryFolder(), ec))
            << "files left in " << temporaryFolder();
    }
};

} // namespace

TEST_F (WineInstaller, SilentInstallWritesThePackedFilesTheScriptAndTheEntry)
{
    std::string out;
    ASSERT_EQ (install (&out), 0);
    EXPECT_EQ (out, std::string ("Klarvine DEMO 2.0 has been installed: ") +
                        Installer::kWindowsBundleFolder + "\r\n");
    expectInstalled();
    expectNothingLeftInTemp();

    // Again over the first install: the same result, nothing of the first left over.
    std::ofstream (bundleFolder() / "Contents" / "left over.txt") << "from before";
    ASSERT_EQ (install(), 0);
    expectInstalled();
}

TEST_F (WineInstaller, FailedInstallEndsWithMinusOneAndChangesNothing)
{
    // An install to keep: a failing one must leave it as it was.
    ASSERT_EQ (install(), 0);
    const auto before = namesBelow (bundleFolder());

    struct Case
    {
        const char* what;
        bool tar;
        bool vst3IsAFile;
    };
    for (const Case& c : {Case{"no tar to unpack with", false, false},
                          Case{"the VST3 folder is a file", true, true}})
    {
        SCOPED_TRACE (c.what);
        withTar (c.tar);
        if (c.vst3IsAFile)
        {
            clean();
            std::ofstream (vst3Folder()) << "not a folder";
        }
        std::string errors;
        EXPECT_EQ (install (nullptr, &errors), kExitFailed);
        if (!c.tar)
        {
            EXPECT_NE (
                errors.find ("Installation failed: This setup program needs tar.exe (Windows "
                             "10 version 1803 or later)"),
                std::string::npos)
                << errors;
            EXPECT_FALSE (fs::exists (vst3Folder() / ".Klarvine_2_DEMO.vst3.lock"));
        }
        if (c.vst3IsAFile)
        {
            EXPECT_TRUE (fs::is_regular_file (vst3Folder()));
            EXPECT_TRUE (uninstallValues().empty());
        }
        else
        {
            EXPECT_EQ (namesBelow (bundleFolder()), before);
            EXPECT_EQ (uninstallValues().size(), 5u);
        }
        expectNothingLeftInTemp();
        withTar (true);
    }
}

// A user folder whose name is not ASCII: the batch files carry the temporary folder's path in the
// code page cmd reads them in. A name that page cannot hold is refused before anything changes,
// and the message names it.
TEST_F (WineInstaller, TemporaryFolderWithCharactersBeyondAscii)
{
    struct Case
    {
        const char* folder; // below C:\users, in UTF-8
        bool installs;
    };
    // "é" and "ü" are in both the ANSI (1252) and the OEM (437) code page; "€" only in the first.
    for (const Case& c : {Case{"José Müller", true}, Case{"Euro €", false}})
    {
        SCOPED_TRACE (c.folder);
        clean();
        const std::string windows = std::string ("C:\\users\\") + c.folder + "\\Temp";
        const fs::path host = prefix().hostPath (windows);
        fs::create_directories (host);
        setTemporaryFolder (windows);
        std::string errors;
        const int status = install (nullptr, &errors);
        setTemporaryFolder ("%USERPROFILE%\\Temp");
        if (c.installs)
        {
            EXPECT_EQ (status, 0) << errors;
            expectInstalled();
        }
        else
        {
            EXPECT_EQ (status, kExitFailed);
            EXPECT_NE (errors.find ("Installation failed: Cannot write C:\\users\\Euro"),
                       std::string::npos)
                << errors;
            EXPECT_NE (errors.find ("into a batch file"), std::string::npos) << errors;
            EXPECT_FALSE (fs::exists (vst3Folder()));
            EXPECT_TRUE (uninstallValues().empty());
        }
        std::error_code ec;
        EXPECT_TRUE (fs::is_empty (host, ec)) << "files left in " << host;
        fs::remove_all (host.parent_path(), ec);
    }
}

// Started with a limited token, the program relaunches itself once; wine's "runas" from such a
// token gives a copy that is again not elevated, which says so and ends instead of starting yet
// another.
TEST_F (WineInstaller, RelaunchedCopyWithoutRightsEndsWithItsMessage)
{
#ifdef WINE_LAUNCHER
    std::string out;
    prefix().run (
        {WINE_LAUNCHER, WineTest::windowsPath (WineTest::windowsBuild() + "/" + kInstaller)}, &out,
        std::chrono::seconds (90));
    EXPECT_EQ (out, "first -1\r\ntext Could not start the installer with administrator rights.\r\n"
                    "copy -1\r\ncopies 1\r\n");
    EXPECT_FALSE (fs::exists (bundleFolder()));
#else
    GTEST_SKIP() << "no cross compiler for the launcher";
#endif
}

// Started from cmd, the silent program's failure reaches cmd's console.
TEST_F (WineInstaller, SilentFailureReachesTheConsole)
{
    withTar (false);
    std::string out, errors;
    prefix().run (
        {"cmd", "/c", WineTest::windowsPath (WineTest::windowsBuild() + "/" + kInstaller), "-s"},
        &out, std::chrono::seconds (120), &errors);
    withTar (true);
    EXPECT_NE ((out + errors).find ("This setup program needs tar.exe"), std::string::npos)
        << "out: " << out << "\nerrors: " << errors;
}

// Two silent installs started together: each ends installed or refused with the message that
// another installation runs, and the bundle is whole.
TEST_F (WineInstaller, TwoInstallsAtOnceEndInstalledOrRefused)
{
    const std::string refused = "Another installation into C:\\Program Files\\Common Files\\VST3 "
                                "is running; try again once it has ended.";
    int installed = 0, refusals = 0;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        int status[2] = {-1, -1};
        std::string errors[2];
        std::thread other ([&] { status[1] = install (nullptr, &errors[1]); });
        status[0] = install (nullptr, &errors[0]);
        other.join();
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_TRUE (status[i] == 0 || (status[i] == kExitFailed &&
                                            errors[i].find (refused) != std::string::npos))
                << status[i] << ": " << errors[i];
            installed += status[i] == 0;
            refusals += status[i] != 0;
        }
        EXPECT_TRUE (status[0] == 0 || status[1] == 0);
        expectInstalled();
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator (vst3Folder()))
            names.insert (e.path().filename().string());
        EXPECT_EQ (names, std::set<std::string>{fs::path (kBundle).filename().string()});
    }
    std::cout << "[ together ] " << installed << " installed, " << refusals << " refused\n";
}

TEST_F (WineInstaller, WizardWalkedWithClicksInstallsAndCloses)
{
    const std::string out = WINE_OUTPUT_DIR;
    WineTest::Program wizard ({WineTest::windowsBuild() + "/" + kInstaller});
    ASSERT_TRUE (wizard.running());
    // The window's client area: where wine shows it, and how large.
    const std::string window =
        WineTest::xdotoolOutput ("search --sync --onlyvisible --name 'Installation Wizard'");
    ASSERT_FALSE (window.empty()) << "no wizard window";
    const std::string id = window.substr (0, window.find ('\n'));
    std::map<std::string, int> geometry;
    {
        std::istringstream lines (WineTest::xdotoolOutput ("getwindowgeometry --shell " + id));
        for (std::string line; std::getline (lines, line);)
            if (auto eq = line.find ('='); eq != std::string::npos)
                geometry[line.substr (0, eq)] = std::atoi (line.c_str() + eq + 1);
    }
    const int x0 = geometry["X"], y0 = geometry["Y"], width = geometry["WIDTH"],
              height = geometry["HEIGHT"];
    ASSERT_GT (width, 500);
    ASSERT_GT (height, 400);

    auto shot = [&] { return WineTest::screenPixels (x0, y0, width, height); };
    auto keep = [&] (const std::vector<uint32_t>& pixels, const std::string& name)
    { EXPECT_TRUE (WineTest::writePng (pixels, width, height, out + "/" + name)); };
    // Pixels of a colour inside a rectangle of the panel, give or take some shading.
    auto countColour = [&] (const std::vector<uint32_t>& pixels, int x, int y, int w, int h,
                            uint32_t colour, int tolerance = 24)
    {
        int n = 0;
        for (int yy = y; yy < y + h && yy < height; ++yy)
            for (int xx = x; xx < x + w && xx < width; ++xx)
            {
                const uint32_t p = pixels[std::size_t (yy) * width + xx];
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs (int ((p >> shift) & 0xff) -
                                             int ((colour >> shift) & 0xff)) <= tolerance;
                n += near ? 1 : 0;
            }
        return n;
    };
    // Which page is on screen: the licence box is white, the thank-you title dark.
    auto licenceShown = [&] (const std::vector<uint32_t>& pixels)
    { return countColour (pixels, 30, 100, 440, 200, 0xffffff, 8) > 440 * 200 / 2; };
    auto titleShown = [&] (const std::vector<uint32_t>& pixels)
    { return countColour (pixels, 20, 10, 200, 30, 0x000000, 80) > 100; };
    // A click at a point of the panel, then time for the page to be built and painted.
    auto click = [&] (int x, int y)
    {
        ASSERT_TRUE (WineTest::xdotool ("mousemove --sync " + std::to_string (x0 + x) + " " +
                                        std::to_string (y0 + y) + " click 1"));
        std::this_thread::sleep_for (800ms);
    };
    constexpr int kNextX = 410, kButtonY = 405, kAgreeX = 396, kAgreeY = 365;
    constexpr uint32_t kRed = 0xff0000;

    std::this_thread::sleep_for (1500ms);
    const auto welcome = shot();
    keep (welcome, "wizard-page-1.png");
    EXPECT_TRUE (licenceShown (welcome));
    EXPECT_TRUE (titleShown (welcome));
    EXPECT_EQ (countColour (welcome, 20, 355, 360, 20, kRed), 0);

    // "Next" with the box clear: page 1 again, with the red line.
    click (kNextX, kButtonY);
    const auto mustAgree = shot();
    keep (mustAgree, "wizard-page-1-must-agree.png");
    EXPECT_TRUE (licenceShown (mustAgree));
    EXPECT_GT (countColour (mustAgree, 20, 355, 360, 20, kRed), 50);

    // The box ticked, "Next": the notice page, no title, no licence.
    click (kAgreeX, kAgreeY);
    click (kNextX, kButtonY);
    const auto notice = shot();
    keep (notice, "wizard-page-2.png");
    EXPECT_FALSE (licenceShown (notice));
    EXPECT_FALSE (titleShown (notice));
    EXPECT_FALSE (fs::exists (bundleFolder()));

    // "Install": the bundle goes in while the click runs, then the thank-you page.
    click (kNextX, kButtonY);
    std::vector<uint32_t> thanks;
    for (int i = 0; i < 120; ++i)
    {
        thanks = shot();
        if (titleShown (thanks))
            break;
        std::this_thread::sleep_for (500ms);
    }
    keep (thanks, "wizard-page-3.png");
    EXPECT_TRUE (titleShown (thanks));
    EXPECT_FALSE (licenceShown (thanks));
    expectInstalled();

    // "Close" ends the program normally.
    click (kNextX, kButtonY);
    EXPECT_EQ (wizard.wait (30s), 0);
}
