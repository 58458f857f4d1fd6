// The Linux layer: root for elevation, tar run directly, an entry file for the uninstall entry.
#pragma once

#include "Platform.h"

namespace Installer
{

struct LinuxFolders
{
    std::string vst3 = "/usr/local/lib/vst3"; // the system's VST 3 folder for local installs
    std::string temporary = "/tmp";           // parent of the run's private folder
    std::string entries = "/var/lib/brasswick/uninstall"; // uninstall entries, one file each
};

constexpr const char* kLinuxEntryName = "Brass Wick Klarvine DEMO 2.0";

class LinuxPlatform : public Platform
{
public:
    // The program always takes the fixed folders; tests hand in a temporary root.
    explicit LinuxPlatform (LinuxFolders folders = {});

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

    std::string entryPath() const;
    std::string uninstallScriptPath() const;

private:
    LinuxFolders folders;
};

// Texts of the Linux layer, as pure functions of the folders. The entry is one line per value, so
// a path with a line break is refused (std::runtime_error); its UninstallString is one shell word.
std::string linuxEntryText (const std::string& bundleFolder, const std::string& uninstallScript);
// The uninstall script: as anyone but root it says that it needs root and changes nothing; else it
// removes the entry, the entry's folder and its parent when they are left empty, and the bundle.
std::string linuxUninstallScript (const std::string& entryPath, const std::string& bundleFolder);
// One shell word: the text in single quotes, each single quote written as '\''.
std::string shellQuoted (const std::string& text);
// The text as it is when the shell reads it as one word unchanged, else shellQuoted: for commands
// the user is told to type.
std::string shellWord (const std::string& text);

} // namespace Installer
