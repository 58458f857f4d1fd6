// POSIX file writes and program starts for the installer.
#include "SystemRoutines.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

// posix_spawnp passes this process's own environment to the child, and POSIX leaves `environ` for
// the program to declare itself.
extern char** environ;

namespace Installer
{

namespace
{

// The codes here are errno values, so they use the generic category; the filesystem_error carries
// the operation's words and the path.
[[noreturn]] void fail (const char* operation, const std::string& path, int error)
{
    throw std::filesystem::filesystem_error (operation, path,
                                             std::error_code (error, std::generic_category()));
}

} // namespace

void WriteBytesToFile (const std::string& path, const char* data, int32_t length, unsigned mode)
{
    if (length < 0)
        fail ("write", path, EINVAL);
    // O_CREAT with O_EXCL refuses a file that already exists, and O_NOFOLLOW refuses a symbolic
    // link as the last path part. O_CLOEXEC keeps the descriptor out of programs started later.
    int fd =
        ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t (mode));
    if (fd < 0)
        fail ("create", path, errno);
    // The mode at creation passes through the umask; what the caller asked for is set outright.
    if (::fchmod (fd, mode_t (mode)) != 0)
    {
        // errno is saved first, because close could overwrite it.
        int error = errno;
        ::close (fd);
        fail ("set the mode of", path, error);
    }

    // write may store fewer bytes than were asked for, so the loop resumes at `done`; a call
    // interrupted by a signal is retried.
    for (int32_t done = 0; done < length;)
    {
        ssize_t written = ::write (fd, data + done, size_t (length - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that stores zero bytes would repeat forever, so it is reported as EIO.
            int error = written < 0 ? errno : EIO;
            ::close (fd);
            fail ("write", path, error);
        }
        done += int32_t (written);
    }
    // Errors from earlier writes can first show up at close, so a failed close counts as a failed
    // write.
    if (::close (fd) != 0)
        fail ("write", path, errno);
}

int RunElevated (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    pid_t child = -1;
    // posix_spawnp searches PATH when argv[0] has no slash. The pointers in argv stay valid
    // because `arguments` outlives the call.
    if (::posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child ended by a signal has no exit status and gives -1.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

} // namespace Installer
