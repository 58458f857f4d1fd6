// The Windows layer: token elevation, "runas" batch files for tar and REG, the fixed VST3 folder.
#pragma once

#include "Platform.h"
#include "WindowsTexts.h"

namespace Installer
{

class WindowsPlatform : public Platform
{
public:
    bool isElevated() override;
    std::string relaunchElevated (const std::string& executable) override;
    bool openBrowserAsUser (const std::string& url) override;

    std::string bundleFolder() const override;
    void checkBeforeChanges() override;
    std::unique_ptr<InstallLock> lockTarget() override;
    void removeStaleFolders() noexcept override;
    std::string createPrivateFolder() override;
    std::string createStagingFolder() override;
    void removeFolder (const std::string& folder) noexcept override;
    void unpackArchive (const std::string& privateFolder, const std::string& archive,
                        const std::string& folder) override;
    void writeUninstallScript (const std::string& staging) override;
    void swapIntoPlace (const std::string& staging) override;
    void registerUninstallEntry (const std::string& privateFolder) override;

private:
    BatchFiles batches;
};

// Narrow and wide paths in the system's code page; a path it cannot express exactly is refused
// (std::runtime_error, naming it) rather than carried as a different one.
std::string narrowPath (const std::wstring& path);
std::wstring widePath (const std::string& path);

// A narrow path as cmd reads it back from a batch file: in the code page of a new console, the
// OEM code page. A path that page cannot hold is refused (std::runtime_error, naming it).
std::string batchFileText (const std::string& path);

// Attaches the process to the console of the program that started it, when that has one, and
// points the standard output and error there unless they already lead somewhere.
void attachParentConsole();

} // namespace Installer
