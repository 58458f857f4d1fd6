// The Linux layer of the setup program.
#include "PlatformLinux.h"

#include "SystemRoutines.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Installer
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kBundleName = "Klarvine_2_DEMO.vst3";

// Nothing the install creates is group- or world-writable, whatever umask the installer inherited.
class NarrowUmask
{
public:
    NarrowUmask() : old (::umask (022)) { ::umask (old | 022); }
    ~NarrowUmask() { ::umask (old); }
    NarrowUmask (const NarrowUmask&) = delete;
    NarrowUmask& operator= (const NarrowUmask&) = delete;

private:
    mode_t old;
};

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

bool LinuxPlatform::relaunchElevated (const std::string& executable)
{
    // pkexec clears the environment; the display is handed on as arguments, never through a shell.
    // It also refuses to ask for a password once its parent has gone, so this copy waits for it.
    std::vector<std::string> arguments{"pkexec", "/usr/bin/env"};
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
        if (const char* value = std::getenv (name))
            arguments.push_back (std::string (name) + "=" + value);
    arguments.push_back (executable);
    return RunElevated (arguments) >= 0;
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

void LinuxPlatform::clearBundleFolder()
{
    NarrowUmask umask;
    fs::remove_all (bundleFolder());
    fs::create_directories (bundleFolder());
}

std::string LinuxPlatform::createPrivateFolder()
{
    std::string pattern = folders.temporary + "/brasswick_XXXXXX";
    if (::mkdtemp (pattern.data()) == nullptr)
        throw fs::filesystem_error ("create private folder", folders.temporary,
                                    std::error_code (errno, std::generic_category()));
    return pattern;
}

void LinuxPlatform::removePrivateFolder (const std::string& folder) noexcept
{
    std::error_code ignored;
    fs::remove_all (folder, ignored);
}

void LinuxPlatform::unpackArchive (const std::string&, const std::string& archive)
{
    NarrowUmask umask;
    int status = RunElevated ({"tar", "-x", "-f", archive, "-C", bundleFolder(), "--no-same-owner",
                               "--no-same-permissions"});
    if (status != 0)
        throw std::runtime_error ("tar ended with status " + std::to_string (status) +
                                  " unpacking " + archive + " into " + bundleFolder());
}

void LinuxPlatform::writeUninstallScript()
{
    std::string text = linuxUninstallScript (entryPath(), bundleFolder());
    WriteBytesToFile (uninstallScriptPath(), text.data(), int32_t (text.size()), 0755);
}

void LinuxPlatform::registerUninstallEntry (const std::string&)
{
    std::string text = linuxEntryText (bundleFolder(), uninstallScriptPath());
    NarrowUmask umask;
    fs::create_directories (folders.entries);
    fs::remove (entryPath()); // an old entry, or a link in its place, is replaced, not followed
    WriteBytesToFile (entryPath(), text.data(), int32_t (text.size()), 0644);
}

std::string linuxEntryText (const std::string& bundleFolder, const std::string& uninstallScript)
{
    refuseLineBreaks (bundleFolder);
    refuseLineBreaks (uninstallScript);
    return "DisplayName=Brass Wick Klarvine DEMO 2.0\n"
           "InstallLocation=" +
           bundleFolder +
           "\n"
           "UninstallString=\"" +
           uninstallScript +
           "\"\n"
           "Publisher=Brass Wick\n"
           "DisplayVersion=\n";
}

std::string linuxUninstallScript (const std::string& entryPath, const std::string& bundleFolder)
{
    return "#!/bin/sh\n"
           "rm -f -- " +
           shellQuoted (entryPath) +
           "\n"
           "rm -rf -- " +
           shellQuoted (bundleFolder) + "\n";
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
