// The Linux layer of the setup program.
#include "PlatformLinux.h"

#include "SystemRoutines.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace Installer
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kBundleName = "Klarvine_2_DEMO.vst3";

// Modes of an installed bundle, whatever umask the installer inherited: hosts run by any user
// read it, and only root writes it.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kModuleMode = 0755;
constexpr mode_t kFileMode = 0644;
// The module is every file in the folder of a system's binaries, "Contents/x86_64-linux".
constexpr const char* kModuleFolder = "Contents/x86_64-";

[[noreturn]] void fail (const char* operation, const std::string& path, int error = errno)
{
    throw fs::filesystem_error (operation, path, std::error_code (error, std::generic_category()));
}

void setMode (const std::string& path, mode_t mode)
{
    if (::chmod (path.c_str(), mode) != 0)
        fail ("set the mode of", path);
}

// Creates the folder and every missing parent; only the folders created here get their mode set.
// A link to a folder counts as the folder, as some systems keep /usr/local/lib that way.
void createFolders (const fs::path& folder)
{
    struct stat info
    {
    };
    if (::stat (folder.c_str(), &info) == 0)
    {
        if (!S_ISDIR (info.st_mode))
            fail ("use", folder.string(), ENOTDIR);
        return;
    }
    if (errno != ENOENT)
        fail ("look at", folder.string());
    if (folder.has_parent_path() && folder.parent_path() != folder)
        createFolders (folder.parent_path());
    if (::mkdir (folder.c_str(), kFolderMode) != 0 && errno != EEXIST)
        fail ("create", folder.string());
    setMode (folder.string(), kFolderMode);
}

// Gives every folder and file below `folder` (and it) the installed modes; links are refused.
void setInstalledModes (const fs::path& folder)
{
    setMode (folder.string(), kFolderMode);
    for (auto at = fs::recursive_directory_iterator (folder);
         at != fs::recursive_directory_iterator(); ++at)
    {
        fs::file_status status = at->symlink_status();
        std::string relative = fs::relative (at->path(), folder).generic_string();
        if (fs::is_directory (status))
            setMode (at->path().string(), kFolderMode);
        else if (fs::is_regular_file (status))
            setMode (at->path().string(),
                     relative.rfind (kModuleFolder, 0) == 0 ? kModuleMode : kFileMode);
        else
            throw std::runtime_error ("Cannot install " + at->path().string() +
                                      ": it is neither a file nor a folder");
    }
}

// A folder of ours that a run which has ended left behind: named with our prefix, a real folder
// (not a link), owned by the installing user, writable by nobody else, last changed before `start`.
bool isStale (const fs::path& path, const std::string& prefix, const timespec& start)
{
    if (path.filename().string().rfind (prefix, 0) != 0)
        return false;
    struct stat info
    {
    };
    if (::lstat (path.c_str(), &info) != 0 || !S_ISDIR (info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 022) != 0)
        return false;
    return info.st_ctim.tv_sec < start.tv_sec ||
           (info.st_ctim.tv_sec == start.tv_sec && info.st_ctim.tv_nsec < start.tv_nsec);
}

void removeStale (const std::string& parent, const std::string& prefix, const timespec& start)
{
    std::error_code error;
    for (fs::directory_iterator at (parent, error), end; !error && at != end; at.increment (error))
        if (isStale (at->path(), prefix, start))
        {
            std::error_code ignored;
            fs::remove_all (at->path(), ignored);
        }
}

std::string makeFolderLike (const std::string& pattern)
{
    std::string path = pattern + "XXXXXX";
    if (::mkdtemp (path.data()) == nullptr)
        fail ("create a folder in", fs::path (pattern).parent_path().string());
    return path;
}

void refuseLineBreaks (const std::string& path)
{
    if (path.find_first_of ("\r\n") != std::string::npos)
        throw std::runtime_error ("path holds a line break: " + path);
}

// The user to open a browser for: the caller when not root, else the user pkexec or sudo names.
bool invokingUser (uid_t& uid)
{
    uid = ::geteuid();
    if (uid != 0)
        return true;
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"})
        if (const char* value = std::getenv (name))
        {
            char* end = nullptr;
            unsigned long number = std::strtoul (value, &end, 10);
            if (*value != '\0' && *end == '\0' && number != 0 && number < 0xFFFFFFFFul)
            {
                uid = uid_t (number);
                return true;
            }
        }
    return false;
}

std::string findProgram (const char* name)
{
    const char* path = std::getenv ("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();)
    {
        size_t end = dirs.find (':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr (at, end - at) + "/" + name;
        if (end > at && dirs[at] == '/' && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return {};
}

} // namespace

LinuxPlatform::LinuxPlatform (LinuxFolders f) : folders (std::move (f)) {}

bool LinuxPlatform::isElevated()
{
    return ::geteuid() == 0;
}

std::string LinuxPlatform::relaunchElevated (const std::string& executable)
{
    if (executable.empty() || executable.front() != '/' || ::access (executable.c_str(), X_OK) != 0)
        return "It cannot start itself again from \"" + executable + "\".";
    const std::string instead =
        " Install it as root instead:\nsudo " + shellWord (executable) + " -s";
    if (findProgram ("pkexec").empty())
        return "pkexec, which would ask for the password, is missing." + instead;
    // pkexec clears the environment: a fixed script hands the display on to the elevated copy.
    // The values and the path reach it as the shell's parameters, never as part of its text, so
    // no name or value can change what it runs.
    std::string script;
    std::vector<std::string> values;
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv (name))
        {
            values.push_back (value);
            script +=
                std::string ("export ") + name + "=\"$" + std::to_string (values.size()) + "\"; ";
        }
    values.push_back (executable);
    script += "exec \"$" + std::to_string (values.size()) + "\" --" + kRelaunchedSwitch;
    std::vector<std::string> arguments{"pkexec", "/bin/sh", "-c", script, "sh"};
    arguments.insert (arguments.end(), values.begin(), values.end());
    // pkexec refuses to ask for a password once its parent has gone, so this copy waits for it.
    // It ends with 126 when the user dismissed its dialog, with 127 when it was not authorized or
    // could not run the program; else with the elevated copy's own status, which has told the
    // user itself.
    int status = RunElevated (arguments);
    if (status == 126 || status == 127)
        return "pkexec refused to start it (status " + std::to_string (status) + ")." + instead;
    if (status < 0)
        return "pkexec did not end normally." + instead;
    return {};
}

bool LinuxPlatform::openBrowserAsUser (const std::string& url)
{
    uid_t uid = 0;
    if (!invokingUser (uid))
        return false;
    bool drop = ::geteuid() == 0;

    // Everything that allocates or reads files happens before the fork.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer (16384);
    if (::getpwuid_r (uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    std::vector<gid_t> groups (256);
    int groupCount = int (groups.size());
    if (drop && ::getgrouplist (entry.pw_name, entry.pw_gid, groups.data(), &groupCount) < 0)
        return false;
    std::string program = findProgram ("xdg-open");
    if (program.empty())
        return false;

    std::vector<std::string> environment;
    for (char** at = environ; *at; ++at)
    {
        std::string variable = *at;
        bool replaced = variable.rfind ("HOME=", 0) == 0 || variable.rfind ("USER=", 0) == 0 ||
                        variable.rfind ("LOGNAME=", 0) == 0;
        if (!replaced)
            environment.push_back (variable);
    }
    environment.push_back (std::string ("HOME=") + entry.pw_dir);
    environment.push_back (std::string ("USER=") + entry.pw_name);
    environment.push_back (std::string ("LOGNAME=") + entry.pw_name);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back (variable.data());
    envp.push_back (nullptr);
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return false;
    }
    if (child == 0)
    {
        // The browser outlives the installer: a grandchild in its own session runs it.
        ::close (report[0]);
        int failed = 1;
        if (drop && (::setgroups (size_t (groupCount), groups.data()) != 0 ||
                     ::setgid (entry.pw_gid) != 0 || ::setuid (uid) != 0 || ::setuid (0) == 0))
            (void)!::write (report[1], &failed, sizeof failed);
        else if (pid_t grandchild = ::fork(); grandchild == 0)
        {
            ::setsid();
            ::execve (argv[0], argv, envp.data());
            (void)!::write (report[1], &failed, sizeof failed);
        }
        else if (grandchild < 0)
            (void)!::write (report[1], &failed, sizeof failed);
        ::_exit (0);
    }
    ::close (report[1]);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    int failed = 0;
    ssize_t got;
    while ((got = ::read (report[0], &failed, sizeof failed)) < 0 && errno == EINTR)
    {
    }
    ::close (report[0]);
    return got == 0;
}

std::string LinuxPlatform::bundleFolder() const
{
    return folders.vst3 + "/" + kBundleName;
}

std::string LinuxPlatform::entryPath() const
{
    return folders.entries + "/" + kLinuxEntryName;
}

std::string LinuxPlatform::uninstallScriptPath() const
{
    return bundleFolder() + "/uninstall.sh";
}

void LinuxPlatform::checkBeforeChanges()
{
    linuxEntryText (bundleFolder(), uninstallScriptPath());
}

namespace
{

// A lock file beside the bundle folder, on the VST 3 folder only root writes to. It is removed
// while still locked, so a run that opened the old file sees that it is gone and opens afresh.
class LinuxInstallLock : public InstallLock
{
public:
    LinuxInstallLock (std::string lockPath, int lockFd) : path (std::move (lockPath)), fd (lockFd)
    {
    }
    ~LinuxInstallLock() override
    {
        ::unlink (path.c_str());
        ::close (fd);
    }
    LinuxInstallLock (const LinuxInstallLock&) = delete;
    LinuxInstallLock& operator= (const LinuxInstallLock&) = delete;

private:
    std::string path;
    int fd;
};

bool sameFile (int fd, const std::string& path)
{
    struct stat opened
    {
    }, named{};
    return ::fstat (fd, &opened) == 0 && ::lstat (path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

std::unique_ptr<InstallLock> LinuxPlatform::lockTarget()
{
    createFolders (folders.vst3);
    std::string path = folders.vst3 + "/." + kBundleName + ".lock";
    while (true)
    {
        int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            fail ("create", path);
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            int error = errno;
            ::close (fd);
            if (error == EWOULDBLOCK)
                throw AnotherInstallRunning (folders.vst3);
            fail ("lock", path, error);
        }
        if (sameFile (fd, path))
            return std::make_unique<LinuxInstallLock> (path, fd);
        ::close (fd); // the run before removed it meanwhile
    }
}

void LinuxPlatform::removeStaleFolders() noexcept
{
    timespec start{};
    ::clock_gettime (CLOCK_REALTIME, &start);
    removeStale (folders.vst3, kStagingPrefix, start);
    removeStale (folders.temporary, kPrivatePrefix, start);
}

std::string LinuxPlatform::createPrivateFolder()
{
    return makeFolderLike (folders.temporary + "/" + kPrivatePrefix);
}

std::string LinuxPlatform::createStagingFolder()
{
    createFolders (folders.vst3);
    return makeFolderLike (folders.vst3 + "/" + kStagingPrefix);
}

void LinuxPlatform::removeFolder (const std::string& folder) noexcept
{
    std::error_code ignored;
    fs::remove_all (folder, ignored);
}

void LinuxPlatform::unpackArchive (const std::string&, const std::string& archive,
                                   const std::string& folder)
{
    // The folder keeps its own mode (for the installing user only) until every mode inside is set,
    // so nobody else can reach in meanwhile, whatever umask tar unpacks with.
    int status = RunElevated ({"tar", "-x", "-f", archive, "-C", folder, "--no-same-owner",
                               "--no-same-permissions", "--no-overwrite-dir"});
    if (status != 0)
        throw std::runtime_error ("tar ended with status " + std::to_string (status) +
                                  " unpacking " + archive + " into " + folder);
    setInstalledModes (folder);
}

void LinuxPlatform::writeUninstallScript (const std::string& staging)
{
    std::string text = linuxUninstallScript (entryPath(), bundleFolder());
    WriteBytesToFile (staging + "/uninstall.sh", text.data(), int32_t (text.size()), 0755);
}

// Both names stay on the VST 3 folder's file system, so the swap is one rename: a host, or a run
// killed at any point, sees either the old bundle or the new one whole.
void LinuxPlatform::swapIntoPlace (const std::string& staging)
{
    std::string bundle = bundleFolder();
    if (::renameat2 (AT_FDCWD, staging.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE) == 0)
        return;
    if (errno == ENOENT && ::rename (staging.c_str(), bundle.c_str()) == 0)
        return; // no bundle installed yet
    if (errno != EINVAL)
        fail ("put the new bundle in place at", bundle);

    // A file system without exchange: the old bundle steps aside first and comes back when the
    // new one cannot take its place.
    std::string aside = makeFolderLike (folders.vst3 + "/" + kStagingPrefix);
    bool moved = ::rename (bundle.c_str(), aside.c_str()) == 0;
    if (!moved && errno != ENOENT)
    {
        int error = errno;
        ::rmdir (aside.c_str());
        fail ("move aside the old bundle", bundle, error);
    }
    if (::rename (staging.c_str(), bundle.c_str()) != 0)
    {
        int error = errno;
        if (moved)
            ::rename (aside.c_str(), bundle.c_str());
        fail ("put the new bundle in place at", bundle, error);
    }
    if (::rename (aside.c_str(), staging.c_str()) != 0)
        removeFolder (aside);
}

void LinuxPlatform::registerUninstallEntry (const std::string&)
{
    std::string text = linuxEntryText (bundleFolder(), uninstallScriptPath());
    createFolders (folders.entries);
    // Written beside the entry and renamed over it, so an entry is always whole; a link in its
    // place is replaced, not followed.
    std::string next = entryPath() + ".new";
    fs::remove (next);
    WriteBytesToFile (next, text.data(), int32_t (text.size()), kFileMode);
    if (::rename (next.c_str(), entryPath().c_str()) != 0)
        fail ("write the uninstall entry", entryPath());
}

std::string linuxEntryText (const std::string& bundleFolder, const std::string& uninstallScript)
{
    refuseLineBreaks (bundleFolder);
    refuseLineBreaks (uninstallScript);
    return "DisplayName=Brass Wick Klarvine DEMO 2.0\n"
           "InstallLocation=" +
           bundleFolder +
           "\n"
           "UninstallString=" +
           shellQuoted (uninstallScript) +
           "\n"
           "Publisher=Brass Wick\n"
           "DisplayVersion=\n";
}

std::string linuxUninstallScript (const std::string& entryPath, const std::string& bundleFolder)
{
    fs::path entries = fs::path (entryPath).parent_path();
    std::string script = bundleFolder + "/uninstall.sh";
    return "#!/bin/sh\n"
           "if [ \"$(id -u)\" != 0 ]; then\n"
           "    printf '%s\\n' " +
           shellQuoted ("Uninstalling Klarvine DEMO 2.0 needs root. Run it with sudo:") + " " +
           shellQuoted ("sudo " + shellWord (script)) +
           " >&2\n"
           "    exit 1\n"
           "fi\n"
           "rm -f -- " +
           shellQuoted (entryPath) +
           "\n"
           "rmdir -- " +
           shellQuoted (entries.string()) + " " + shellQuoted (entries.parent_path().string()) +
           " 2>/dev/null\n"
           "rm -rf -- " +
           shellQuoted (bundleFolder) + "\n";
}

std::string shellWord (const std::string& text)
{
    static const std::string kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789_-+./,:@%";
    bool plain = !text.empty();
    for (unsigned char c : text)
        plain = plain && (c >= 0x80 || kPlain.find (char (c)) != std::string::npos);
    return plain ? text : shellQuoted (text);
}

std::string shellQuoted (const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return quoted + "'";
}

std::unique_ptr<Platform> makeSystemPlatform()
{
    return std::make_unique<LinuxPlatform>();
}

} // namespace Installer
