// The Windows layer: token elevation, "runas" batch files for tar and REG, the fixed VST3 folder.
#pragma once

#include "Platform.h"

namespace Installer
{

class WindowsPlatform : public Platform
{
public:
    bool isElevated() override;
    bool relaunchElevated (const std::string& executable) override;
    bool openBrowserAsUser (const std::string& url) override;

    std::string bundleFolder() const override;
    void checkFolders() override;
    void removeStaleFolders() noexcept override;
    std::string createPrivateFolder() override;
    std::string createStagingFolder() override;
    void removeFolder (const std::string& folder) noexcept override;
    void unpackArchive (const std::string& privateFolder, const std::string& archive,
                        const std::string& folder) override;
    void writeUninstallScript (const std::string& staging) override;
    void swapIntoPlace (const std::string& staging) override;
    void registerUninstallEntry (const std::string& privateFolder) override;
};

// Narrow and wide paths in the system's code page; a path it cannot express exactly is refused
// (std::runtime_error) rather than carried as a different one.
std::string narrowPath (const std::wstring& path);
std::wstring widePath (const std::string& path);

} // namespace Installer
