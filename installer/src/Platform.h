// The system services the setup program calls, behind one interface: one unit per system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Installer
{

// Each install step throws (std::runtime_error or std::filesystem::filesystem_error, naming the
// operation and the path) when it fails; nothing is reported as done that did not happen.
class Platform
{
public:
    virtual ~Platform() = default;

    // Start-up and the wizard.
    virtual bool isElevated() = 0;
    // Starts an elevated copy of the program without arguments; true when it was started.
    virtual bool relaunchElevated (const std::string& executable) = 0;
    // Opens the address as the user who started the installer, never with elevated rights.
    virtual bool openBrowserAsUser (const std::string& url) = 0;

    // Install steps, in the order InstallBundle takes them.
    virtual std::string bundleFolder() const = 0;
    // Removes the bundle folder (a link in its place is removed, not followed), then creates it
    // with every missing parent.
    virtual void clearBundleFolder() = 0;
    // A new folder for this run's temporary files, created exclusively, for the installing user
    // only.
    virtual std::string createPrivateFolder() = 0;
    virtual void removePrivateFolder (const std::string& folder) noexcept = 0;
    // Unpacks the archive file into the bundle folder and waits for the unpacking to end.
    virtual void unpackArchive (const std::string& privateFolder, const std::string& archive) = 0;
    virtual void writeUninstallScript() = 0;
    virtual void registerUninstallEntry (const std::string& privateFolder) = 0;
};

// The layer for the system the program was built for, with its fixed folders.
std::unique_ptr<Platform> makeSystemPlatform();

} // namespace Installer
