// The Windows layer's batch-file texts, checked byte for byte.
#include "WindowsTexts.h"
#include "InstallerTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace
{

using namespace Installer;

// The key is 99 characters long, as the next test pins.
const std::string kKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brass Wick "
    "Klarvine DEMO 2.0";
const std::string kBundle = "C:\\Program Files\\Common Files\\VST3\\Klarvine_2_DEMO.vst3";

TEST (WindowsTexts, FixedPathsHaveTheirLengths)
{
    EXPECT_EQ (std::string (kWindowsBundleFolder), kBundle);
    // Pinning the lengths makes any change to a fixed path show as a count mismatch as well as a
    // text mismatch.
    EXPECT_EQ (kBundle.size(), 55u);
    EXPECT_EQ (std::string (kWindowsUninstallScript), kBundle + "\\uninstall.bat");
    EXPECT_EQ (std::string (kWindowsUninstallScript).size(), 69u);
    EXPECT_EQ (std::string (kUninstallKey), kKey);
    EXPECT_EQ (kKey.size(), 99u);
}

TEST (WindowsTexts, UninstallScriptIsTwoLinesWithoutAFinalLineEnd)
{
    std::string text = uninstallBatText();
    // The first line is 12 + 99 + 4 = 115 bytes, then the LF, then 11 + 55 + 1 = 67 bytes: 183 in
    // all.
    EXPECT_EQ (text.size(), 183u);
    EXPECT_EQ (text, "REG DELETE \"" + kKey + "\" /f\n@RD /S /Q \"" + kBundle + "\"");
    EXPECT_EQ (text.find ('\n'), 115u);
    // The lines are split by a bare LF, and nothing ends the last line.
    EXPECT_EQ (text.find ('\r'), std::string::npos);
}

TEST (WindowsTexts, RegistrationLineIsOneLineOfFiveCommands)
{
    std::string head = "REG ADD \"" + kKey + "\" /t REG_SZ /v ";
    // The commands are joined by " & " into one line. The spacing is pinned exactly: a leading
    // space, then two spaces after "/v" in the four later commands.
    std::string expected = " " + head + "DisplayName /d \"Brass Wick Klarvine DEMO 2.0\" /f & " +
                           head + " InstallLocation /d \"" + kBundle + "\" /f & " + head +
                           " UninstallString /d \"\\\"" + kBundle + "\\uninstall.bat\\\"\" /f & " +
                           head + " Publisher /d \"Brass Wick\" /f & " + head +
                           " DisplayVersion /d \"\" /f";
    std::string line = registrationLine();
    EXPECT_EQ (line, expected);
    EXPECT_EQ (line.size(), 907u);
    EXPECT_EQ (line.front(), ' ');
    // Having no line end keeps all five chained commands on one batch line.
    EXPECT_EQ (line.find_first_of ("\r\n"), std::string::npos);
}

// The registration line's status is that of its last command only, so the stored values are read
// back: all five, exactly as REG stores them.
TEST (WindowsTexts, RegisteredValuesAreReadBackOneByOne)
{
    using Values = std::map<std::string, std::string>;
    // These are the values as REG reads them back, so UninstallString keeps its surrounding
    // quotes.
    const Values stored{
        {"DisplayName", "Brass Wick Klarvine DEMO 2.0"},
        {"InstallLocation", kBundle},
        {"UninstallString", "\"" + kBundle + "\\uninstall.bat\""},
        {"Publisher", "Brass Wick"},
        {"DisplayVersion", ""},
    };
    // 71 is the 69-character script path plus its two quotes.
    EXPECT_EQ (stored.at ("UninstallString").size(), 71u);
    struct Case
    {
        const char* what;
        void (*change) (Values&);
        bool accepted;
    };
    const Case cases[] = {
        {"all five as stored", [] (Values&) {}, true},
        {"the first command failed", [] (Values& v) { v.erase ("DisplayName"); }, false},
        {"a value of an older install", [] (Values& v) { v["InstallLocation"] = "D:\\elsewhere"; },
         false},
        {"the script's path without its quotes",
         [] (Values& v) { v["UninstallString"] = v["UninstallString"].substr (1, 69); }, false},
        {"no empty version", [] (Values& v) { v.erase ("DisplayVersion"); }, false},
    };
    // current is static so that the lambda below can reach it without a capture.
    static Values current;
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        current = stored;
        c.change (current);
        auto read = [] (const char* name, std::string& data)
        {
            auto found = current.find (name);
            // A value that is not there reads as a failed read, the way an absent registry value
            // would.
            if (found == current.end())
                return false;
            data = found->second;
            return true;
        };
        if (c.accepted)
            EXPECT_NO_THROW (checkRegistered (read));
        else
            EXPECT_THROW (checkRegistered (read), std::runtime_error);
    }
}

// The new bundle is unpacked beside the bundle folder, then takes its place.
const std::string kStaging =
    "C:\\Program Files\\Common Files\\VST3\\.Klarvine_2_DEMO.vst3-0123456789abcdef";

TEST (WindowsTexts, TarLineCarriesPathsWithPercentSigns)
{
    struct Case
    {
        const char* folder;
        const char* written;
    };
    // A percent sign in a path is doubled in the batch text, and a path without one passes through
    // unchanged.
    const Case cases[] = {
        {"C:\\Users\\ann\\AppData\\Local\\Temp\\brasswick_1",
         "C:\\Users\\ann\\AppData\\Local\\Temp\\brasswick_1"},
        {"C:\\Users\\100%\\Temp\\brasswick_2", "C:\\Users\\100%%\\Temp\\brasswick_2"},
        {"C:\\%PATH%\\brasswick_3", "C:\\%%PATH%%\\brasswick_3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.folder);
        std::string archive = std::string (c.folder) + "/temp_brasswick_Klarvine_2_DEMO.tar";
        EXPECT_EQ (tarLine (archive, kStaging), "tar -xf \"" + std::string (c.written) +
                                                    "/temp_brasswick_Klarvine_2_DEMO.tar\" -C \"" +
                                                    kStaging + "\"");
        // Escaping applies to both the archive argument and the destination argument.
        EXPECT_EQ (tarLine (kStaging, c.folder),
                   "tar -xf \"" + kStaging + "\" -C \"" + std::string (c.written) + "\"");
        // batchFilePath is a file-system path, not batch text, so its percent signs are left
        // single.
        EXPECT_EQ (batchFilePath (c.folder, 0), std::string (c.folder) + "/temp_brasswick_0.bat");
    }
    // The number is appended in decimal: 17 gives "_17.bat".
    EXPECT_EQ (batchFilePath ("T", 17), "T/temp_brasswick_17.bat");
    // A quote, LF or CR in either path must be refused, whichever argument it is in.
    for (const char* bad : {"C:\\a\"b", "C:\\a\nb", "C:\\a\rb"})
    {
        EXPECT_THROW (tarLine (bad, kStaging), std::runtime_error) << bad;
        EXPECT_THROW (tarLine (kStaging, bad), std::runtime_error) << bad;
    }
}

} // namespace

namespace
{

// Records the first argument of each start, in order. recordStart is a plain function, so the
// record lives at namespace scope.
std::vector<std::string> started;

int recordStart (const std::vector<std::string>& arguments)
{
    started.push_back (arguments.at (0));
    // Only batch file number 1 reports status 1, which makes the second run fail.
    return arguments.at (0).find ("_1.bat") != std::string::npos ? 1 : 0;
}

TEST (WindowsTexts, BatchFilesAreNumberedWrittenAloneAndTheirStatusChecked)
{
    // The folder name holds a space and a percent sign, so both the escaping and the file naming
    // are tried on them.
    InstallerTest::TempRoot root ("klarvine 100%_");
    std::string folder = root.path.string();
    BatchFiles batches;
    started.clear();

    batches.run (folder, registrationLine(), recordStart);
    EXPECT_THROW (batches.run (folder,
                               tarLine (folder + "/temp_brasswick_Klarvine_2_DEMO.tar", kBundle),
                               recordStart),
                  std::runtime_error); // status 1
    // The failed run still used number 1, so this run gets number 2.
    batches.run (folder, "next", recordStart);

    EXPECT_EQ (started,
               (std::vector<std::string>{batchFilePath (folder, 0), batchFilePath (folder, 1),
                                         batchFilePath (folder, 2)}));
    EXPECT_EQ (batches.next(), 3);
    std::string registration = InstallerTest::readFile (batchFilePath (folder, 0));
    // The file holds exactly the 907-byte registration line, with no line end added.
    EXPECT_EQ (registration.size(), 907u);
    EXPECT_EQ (registration.front(), ' ');
    EXPECT_EQ (InstallerTest::readFile (batchFilePath (folder, 1)),
               "tar -xf \"" + batchLinePath (folder) +
                   "/temp_brasswick_Klarvine_2_DEMO.tar\" -C \"" + kBundle + "\"");
    // The folder's "100%_" shows up doubled inside the batch text.
    EXPECT_NE (InstallerTest::readFile (batchFilePath (folder, 1)).find ("100%%_"),
               std::string::npos);
    // A batch file of an earlier run in the same folder is never written through.
    BatchFiles another;
    // A fresh BatchFiles starts numbering again, and the file it would write already exists from
    // the runs above, so it has to throw rather than write over it.
    EXPECT_THROW (another.run (folder, "again", recordStart), std::exception);
}

} // namespace
