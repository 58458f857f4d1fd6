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
    // Owns one folder path for the run; the destructor removes it on a normal return and during
    // unwinding alike, and because removeFolder is noexcept, no second exception can escape while
    // another is in flight.
    RunFolder (Platform& owner, std::string folder) : platform (owner), path (std::move (folder)) {}
    ~RunFolder() { platform.removeFolder (path); }
    RunFolder (const RunFolder&) = delete;
    RunFolder& operator= (const RunFolder&) = delete;

    Platform& platform;
    const std::string path;
};

// The file is read in 64 KiB chunks. Each chunk's checksum is handed the running value as its
// third argument, and the result is compared with one call over the packed bytes.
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
    // eof() is true only when the loop stopped at the end of the file, not on a read error. The
    // total must also match, so a shorter or longer file fails even when the checksums agree.
    return in.eof() && total == size && checksum == archiveChecksum (data, size_t (size));
}

void checkUnpacked (const fs::path& folder, const std::vector<UstarEntry>& entries,
                    const char* archive)
{
    for (const UstarEntry& entry : entries)
    {
        // Drops the entry name's first two characters, so "./Contents/x" is looked for at
        // folder/"Contents/x".
        fs::path installed = folder / fs::path (entry.name.substr (2));
        std::error_code error;
        // Links are not followed, so a link standing where a file or folder was packed counts as
        // not arrived. A missing path yields a not-found status here rather than a throw.
        fs::file_status status = fs::symlink_status (installed, error);
        // The size is compared first, so only files of the packed size are read back in full.
        bool arrived = entry.directory
                           ? fs::is_directory (status)
                           : fs::is_regular_file (status) &&
                                 fs::file_size (installed, error) == uintmax_t (entry.size) &&
                                 !error && sameData (installed, archive + entry.dataAt, entry.size);
        if (!arrived)
            throw std::runtime_error ("not unpacked as packed: " + installed.string());
    }
}

// What the error's operation was, as the words that follow "Cannot": the library's own texts
// (libstdc++ writes "filesystem error: <operation>: <message> [<path>] [<path>]") and ours.
std::string operationOf (const fs::filesystem_error& error)
{
    // Example: "filesystem error: cannot create directory: Permission denied [/x]" loses its
    // prefix here. The rfind below then cuts from ": Permission denied", which takes the bracketed
    // paths with it and leaves "cannot create directory".
    std::string text = error.what();
    const std::string prefix = "filesystem error: ";
    if (text.rfind (prefix, 0) == 0)
        text.erase (0, prefix.size());
    size_t reason = text.rfind (": " + error.code().message());
    if (reason != std::string::npos)
        text.erase (reason);
    struct Words
    {
        const char* library;
        const char* ours;
    };
    // clang-format off
    static const Words kLibrary[] = {
        {"cannot create directory", "create"},     {"cannot create directories", "create"},
        {"cannot remove all", "remove"},           {"cannot remove", "remove"},
        {"directory iterator cannot open directory", "open"},
        {"recursive directory iterator cannot open directory", "open"},
        {"directory iterator cannot advance", "read"},
        {"recursive directory iterator cannot increment", "read"},
        {"cannot set permissions", "set the mode of"}, {"cannot get file size", "read"},
        {"status", "look at"},                     {"symlink_status", "look at"},
        {"cannot rename", "rename"},               {"cannot copy file", "copy"},
    };
    // clang-format on
    for (const Words& words : kLibrary)
        if (text == words.library)
            return words.ours;
    // An operation missing from the table keeps its own words, less a leading "cannot ", so
    // "cannot open x" becomes "open x".
    if (text.rfind ("cannot ", 0) == 0)
        text.erase (0, 7);
    return text;
}

} // namespace

std::string describeFilesystemError (const fs::filesystem_error& error)
{
    // Appended piece by piece: GCC 12 at -O3 warns falsely of overlapping copies in operator+.
    std::string text = "Cannot ";
    text += operationOf (error);
    // Example: a rename error with both paths reads "Cannot rename /a to /b".
    if (!error.path1().empty())
    {
        text += ' ';
        text += error.path1().string();
    }
    if (!error.path2().empty())
    {
        text += " to ";
        text += error.path2().string();
    }
    // The system's message in the middle of a sentence: no capital, no full stop, one line.
    std::string message = error.code().message();
    while (!message.empty() && (message.back() == '.' || message.back() == '\n' ||
                                message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    // Only the first letter is lowered, and only when the second is not a capital. "Read-only file
    // system" becomes "read-only file system", while a message opening with an all-capitals word
    // keeps it.
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z' &&
        (message.size() < 2 || !(message[1] >= 'A' && message[1] <= 'Z')))
        message[0] = char (message[0] - 'A' + 'a');
    if (!message.empty())
    {
        text += ": ";
        text += message;
    }
    return text;
}

namespace
{

void installBundle (Platform& platform, const char* archive, int32_t archiveSize, uint32_t checksum)
{
    // The structure and checksum are both checked before checkBeforeChanges, so a damaged archive
    // is refused before anything on disk changes. The entries listed here are what checkUnpacked
    // compares against.
    std::vector<UstarEntry> entries = listUstar (archive, archiveSize);
    if (archiveChecksum (archive, size_t (archiveSize)) != checksum)
        throw std::runtime_error ("the carried archive is damaged: its checksum differs from the "
                                  "build's");
    platform.checkBeforeChanges();
    // Held until the run's folders are gone.
    std::unique_ptr<InstallLock> lock = platform.lockTarget();
    platform.removeStaleFolders();

    // Destroyed in reverse order: the staging folder first, then the private folder, and only then
    // is the lock released.
    RunFolder privateFolder (platform, platform.createPrivateFolder());
    std::string archivePath = privateFolder.path + "/" + kArchiveFileName;
    WriteBytesToFile (archivePath, archive, archiveSize);
    RunFolder staging (platform, platform.createStagingFolder());
    platform.unpackArchive (privateFolder.path, archivePath, staging.path);
    // Runs before the uninstall script is written and before the swap, so a mismatch leaves the
    // installed bundle as it was.
    checkUnpacked (staging.path, entries, archive);
    platform.writeUninstallScript (staging.path);
    // Afterwards the staging path holds the old bundle, which staging's destructor removes.
    platform.swapIntoPlace (staging.path);
    platform.registerUninstallEntry (privateFolder.path);
}

} // namespace

void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize, uint32_t checksum)
{
    try
    {
        installBundle (platform, archive, archiveSize, checksum);
    }
    catch (const fs::filesystem_error& error)
    {
        // Only file-system errors are reworded. AnotherInstallRunning and other exceptions pass
        // through unchanged.
        throw std::runtime_error (describeFilesystemError (error));
    }
}

} // namespace Installer
