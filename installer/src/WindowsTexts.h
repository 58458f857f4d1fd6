// The Windows layer's fixed paths and the texts of its batch files, as pure functions.
#pragma once

#include <string>
#include <vector>

namespace Installer
{

constexpr const char* kWindowsBundleFolder =
    "C:\\Program Files\\Common Files\\VST3\\Klarvine_2_DEMO.vst3";
constexpr const char* kWindowsUninstallScript =
    "C:\\Program Files\\Common Files\\VST3\\Klarvine_2_DEMO.vst3\\uninstall.bat";
constexpr const char* kUninstallKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brass Wick "
    "Klarvine DEMO 2.0";

// A path as a batch line carries it: every "%" doubled. Throws std::runtime_error for a double
// quote or a line break, which would end the quoted word or the command.
std::string batchLinePath (const std::string& path);

std::string batchFilePath (const std::string& folder, int number);

// Two lines, LF between them and none after: delete the key, then the bundle folder.
std::string uninstallBatText();

// One line, starting with a blank: the five REG ADD commands joined by " & ".
std::string registrationLine();

// The registration line's status is that of its last command alone: each of the five values is
// read back through `read` (false when absent) and must be what REG stores for it; the first one
// missing or different throws std::runtime_error.
using ValueReader = bool (*) (const char* name, std::string& data);
void checkRegistered (ValueReader read);

// Unpacks the archive into the folder. The paths come as cmd reads them back: in the code page it
// reads batch files in.
std::string tarLine (const std::string& archivePath, const std::string& folder);

using BatchRunner = int (*) (const std::vector<std::string>& arguments);

// The batch files of one program run, numbered from 0 on; the numbers go on over installs.
class BatchFiles
{
public:
    // Writes the command alone into the next numbered batch file in the folder and has `run`
    // start it; a start that fails or a status other than 0 throws std::runtime_error.
    void run (const std::string& folder, const std::string& command, BatchRunner runner);
    int next() const { return counter; }

private:
    int counter = 0;
};

} // namespace Installer
