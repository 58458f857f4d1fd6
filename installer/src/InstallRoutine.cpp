// The install steps common to every system; what differs sits in the platform layer.
#include "InstallRoutine.h"

#include "SystemRoutines.h"
#include "UstarArchive.h"

#include <filesystem>
#include <stdexcept>

namespace Installer
{

namespace fs = std::filesystem;

namespace
{

// Removes the run's private folder however the install ends.
class PrivateFolder
{
public:
    explicit PrivateFolder (Platform& owner) : platform (owner), path (owner.createPrivateFolder())
    {
    }
    ~PrivateFolder() { platform.removePrivateFolder (path); }
    PrivateFolder (const PrivateFolder&) = delete;
    PrivateFolder& operator= (const PrivateFolder&) = delete;

    Platform& platform;
    const std::string path;
};

void checkUnpacked (const fs::path& bundleFolder, const std::vector<UstarEntry>& entries)
{
    for (const UstarEntry& entry : entries)
    {
        fs::path installed = bundleFolder / fs::path (entry.name.substr (2));
        std::error_code error;
        fs::file_status status = fs::symlink_status (installed, error);
        bool arrived = entry.directory
                           ? fs::is_directory (status)
                           : fs::is_regular_file (status) &&
                                 fs::file_size (installed, error) == uintmax_t (entry.size) &&
                                 !error;
        if (!arrived)
            throw std::runtime_error ("not installed as packed: " + installed.string());
    }
}

} // namespace

void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize)
{
    std::vector<UstarEntry> entries = listUstar (archive, archiveSize);

    platform.clearBundleFolder();
    PrivateFolder folder (platform);
    std::string archivePath = folder.path + "/" + kArchiveFileName;
    WriteBytesToFile (archivePath, archive, archiveSize);
    platform.unpackArchive (folder.path, archivePath);
    checkUnpacked (platform.bundleFolder(), entries);
    platform.writeUninstallScript();
    platform.registerUninstallEntry (folder.path);
}

} // namespace Installer
