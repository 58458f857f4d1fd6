// Texts of the Windows layer's batch files and uninstall script.
#include "WindowsTexts.h"

#include "SystemRoutines.h"

#include <stdexcept>

namespace Installer
{

namespace
{

// Each row describes one uninstall value. `data` and `stored` differ only where REG undoes
// escapes, as in UninstallString, whose \" sequences become plain quotes.
struct RegistryValue
{
    const char* name;
    const char* data;   // between the double quotes of /d, as the batch line writes it
    const char* stored; // the value REG makes of it
};

// clang-format off
constexpr RegistryValue kRegistryValues[] = {
    {"DisplayName",     "Brass Wick Klarvine DEMO 2.0", "Brass Wick Klarvine DEMO 2.0"},
    {"InstallLocation", kWindowsBundleFolder,           kWindowsBundleFolder},
    {"UninstallString", "\\\"C:\\Program Files\\Common Files\\VST3\\Klarvine_2_DEMO.vst3\\uninstall.bat\\\"",
                        "\"C:\\Program Files\\Common Files\\VST3\\Klarvine_2_DEMO.vst3\\uninstall.bat\""},
    {"Publisher",       "Brass Wick",                   "Brass Wick"},
    {"DisplayVersion",  "",                             ""},
};
// clang-format on

std::string quoted (const std::string& text)
{
    // Only the surrounding quotes are added; nothing inside is escaped.
    return "\"" + text + "\"";
}

} // namespace

std::string batchLinePath (const std::string& path)
{
    // The path is refused before any escaping happens.
    if (path.find_first_of ("\"\r\n") != std::string::npos)
        throw std::runtime_error ("path cannot be written into a batch line: " + path);
    std::string escaped;
    // cmd expands %NAME% in batch files, so every % is doubled: "50%" becomes "50%%".
    for (char c : path)
        escaped += c == '%' ? std::string ("%%") : std::string (1, c);
    return escaped;
}

std::string batchFilePath (const std::string& folder, int number)
{
    // Distinct numbers give distinct names, which matters because WriteBytesToFile refuses a file
    // that already exists.
    return folder + "/temp_brasswick_" + std::to_string (number) + ".bat";
}

std::string uninstallBatText()
{
    // /f deletes the key without asking. The @ keeps cmd from echoing the RD line, and /S /Q
    // removes the whole tree without a prompt.
    return "REG DELETE " + quoted (kUninstallKey) + " /f\n" + "@RD /S /Q " +
           quoted (kWindowsBundleFolder);
}

std::string registrationLine()
{
    std::string line = " ";
    bool first = true;
    // The values are written in table order, the same order checkRegistered reads them back in.
    for (const RegistryValue& value : kRegistryValues)
    {
        line += first ? "" : " & ";
        line += "REG ADD " + quoted (kUninstallKey) + " /t REG_SZ /v " + (first ? "" : " ") +
                value.name + " /d " + quoted (value.data) + " /f";
        first = false;
    }
    return line;
}

void checkRegistered (ValueReader read)
{
    for (const RegistryValue& value : kRegistryValues)
    {
        std::string data;
        // `read` returns false when the value is absent.
        if (!read (value.name, data))
            throw std::runtime_error (std::string ("uninstall entry lacks the value ") +
                                      value.name);
        // The comparison is against `stored`, the text REG keeps, not the escaped text written
        // into the batch line.
        if (data != value.stored)
            throw std::runtime_error (std::string ("uninstall entry holds another ") + value.name +
                                      ": " + data);
    }
}

std::string tarLine (const std::string& archivePath, const std::string& folder)
{
    // Both paths go through batchLinePath, so a % or quote cannot break the command. -C names the
    // folder tar extracts into.
    return "tar -xf " + quoted (batchLinePath (archivePath)) + " -C " +
           quoted (batchLinePath (folder));
}

void BatchFiles::run (const std::string& folder, const std::string& command, BatchRunner runner)
{
    // The file name is taken from the counter before the run.
    std::string path = batchFilePath (folder, counter);
    WriteBytesToFile (path, command.data(), int32_t (command.size()));
    int status = runner ({path});
    // The counter advances before the status is checked, so a failed run still uses up its number
    // and the next call writes a new file.
    ++counter;
    if (status != 0)
        throw std::runtime_error ("batch file " + path + " ended with status " +
                                  std::to_string (status));
}

} // namespace Installer
