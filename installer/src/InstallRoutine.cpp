// The install steps common to every system; what differs sits in the platform layer.
#include "InstallRoutine.h"

#include "ArchiveChecksum.h"
#include "SystemRoutines.h"
#include "UstarArchive.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Installer
{

namespace fs = std::filesystem;

namespace
{

// Removes one of the run's folders however the install ends.
class RunFolder
{
public:
    RunFolder (Platform& owner, std::string folder) : platform (owner), path (std::move (folder)) {}
    ~RunFolder() { platform.removeFolder (path); }
    RunFolder (const RunFolder&) = delete;
    RunFolder& operator= (const RunFolder&) = delete;

    Platform& platform;
    const std::string path;
};

bool sameData (const fs::path& file, const char* data, int64_t size)
{
    std::ifstream in (file, std::ios::binary);
    uint32_t checksum = 0;
    int64_t total = 0;
    std::vector<char> buffer (1 << 16);
    while (in)
    {
        in.read (buffer.data(), std::streamsize (buffer.size()));
        total += in.gcount();
        checksum = archiveChecksum (buffer.data(), size_t (in.gcount()), checksum);
    }
    return in.eof() && total == size && checksum == archiveChecksum (data, size_t (size));
}

void checkUnpacked (const fs::path& folder, const std::vector<UstarEntry>& entries,
                    const char* archive)
{
    for (const UstarEntry& entry : entries)
    {
        fs::path installed = folder / fs::path (entry.name.substr (2));
        std::error_code error;
        fs::file_status status = fs::symlink_status (installed, error);
        bool arrived = entry.directory
                           ? fs::is_directory (status)
                           : fs::is_regular_file (status) &&
                                 fs::file_size (installed, error) == uintmax_t (entry.size) &&
                                 !error && sameData (installed, archive + entry.dataAt, entry.size);
        if (!arrived)
            throw std::runtime_error ("not unpacked as packed: " + installed.string());
    }
}

} // namespace

void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize, uint32_t checksum)
{
    std::vector<UstarEntry> entries = listUstar (archive, archiveSize);
    if (archiveChecksum (archive, size_t (archiveSize)) != checksum)
        throw std::runtime_error ("the carried archive is damaged: its checksum differs from the "
                                  "build's");
    platform.checkFolders();
    platform.removeStaleFolders();

    RunFolder privateFolder (platform, platform.createPrivateFolder());
    std::string archivePath = privateFolder.path + "/" + kArchiveFileName;
    WriteBytesToFile (archivePath, archive, archiveSize);
    RunFolder staging (platform, platform.createStagingFolder());
    platform.unpackArchive (privateFolder.path, archivePath, staging.path);
    checkUnpacked (staging.path, entries, archive);
    platform.writeUninstallScript (staging.path);
    platform.swapIntoPlace (staging.path);
    platform.registerUninstallEntry (privateFolder.path);
}

} // namespace Installer
