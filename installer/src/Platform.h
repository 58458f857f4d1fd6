// The system services the setup program calls, behind one interface: one unit per system.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Installer
{

// How the run's folders are named: staging folders beside the bundle folder, private ones in the
// temporary folder, each followed by random characters. Hosts look for folders ending in ".vst3";
// a staging folder's name never does.
constexpr const char* kStagingPrefix = ".Klarvine_2_DEMO.vst3-";
constexpr const char* kPrivatePrefix = "brasswick_";

// The hidden switch that marks the elevated copy the program started of itself.
constexpr const char* kRelaunchedSwitch = "relaunched";

// Held by an install for as long as it runs.
class InstallLock
{
public:
    virtual ~InstallLock() = default;
};

// Another install into the same bundle folder holds the lock.
class AnotherInstallRunning : public std::runtime_error
{
public:
    explicit AnotherInstallRunning (const std::string& vst3Folder)
        : std::runtime_error ("Another installation into " + vst3Folder +
                              " is running; try again once it has ended.")
    {
    }
};

// Each install step throws (std::runtime_error or std::filesystem::filesystem_error, naming the
// operation and the path) when it fails; nothing is reported as done that did not happen.
class Platform
{
public:
    virtual ~Platform() = default;

    // Start-up and the wizard.
    virtual bool isElevated() = 0;
    // Starts an elevated copy of the program with the one argument kRelaunchedSwitch, which tells
    // it that it is that copy. Empty when it started (a prompt that the user declines in the
    // system's own dialog is their answer), else why not and what to do instead, for the user.
    virtual std::string relaunchElevated (const std::string& executable) = 0;
    // Opens the address as the user who started the installer, never with elevated rights.
    virtual bool openBrowserAsUser (const std::string& url) = 0;

    // Install steps, in the order InstallBundle takes them. The installed bundle is replaced in
    // one step at the end, so a failed or killed install leaves the old one whole.
    virtual std::string bundleFolder() const = 0;
    // Refuses, before anything changes, what the install could not carry through: a folder that
    // the batch files, the uninstall script or the entry cannot carry, a tool that is missing.
    virtual void checkBeforeChanges() = 0;
    // Keeps every other install into this bundle folder out until the lock is destroyed, or
    // throws AnotherInstallRunning at once when one holds it. The VST 3 folder is created when
    // missing.
    virtual std::unique_ptr<InstallLock> lockTarget() = 0;
    // Removes what earlier runs that ended before this call left behind: staging and private
    // folders of ours. Called with the target's lock held, so no run using them is alive.
    virtual void removeStaleFolders() noexcept = 0;
    // A new folder for this run's temporary files, created exclusively, for the installing user
    // only.
    virtual std::string createPrivateFolder() = 0;
    // A new empty folder beside the bundle folder, on its file system, where the new bundle is
    // unpacked; the VST 3 folder is created when missing.
    virtual std::string createStagingFolder() = 0;
    // Removes a private or staging folder with everything in it; a link is removed, not followed.
    virtual void removeFolder (const std::string& folder) noexcept = 0;
    // Unpacks the archive file into the folder, waits for the unpacking to end, and gives what
    // it unpacked the modes an installed bundle has.
    virtual void unpackArchive (const std::string& privateFolder, const std::string& archive,
                                const std::string& folder) = 0;
    // Writes the uninstall script into the staged folder.
    virtual void writeUninstallScript (const std::string& staging) = 0;
    // Puts the staged folder in the bundle folder's place; whatever is left at the staging path
    // afterwards (the old bundle) is the caller's to remove.
    virtual void swapIntoPlace (const std::string& staging) = 0;
    virtual void registerUninstallEntry (const std::string& privateFolder) = 0;
};

// The layer for the system the program was built for, with its fixed folders.
std::unique_ptr<Platform> makeSystemPlatform();

} // namespace Installer
