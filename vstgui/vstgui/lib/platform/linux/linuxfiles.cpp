// The UI description's file on Linux, through POSIX calls.
#include "../platformfiles.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VSTGUI
{

bool readDescriptionFile (const std::string& path, std::size_t maxBytes, std::string& data,
                          std::string& error)
{
    // Opened without blocking and taken only when it is a regular file: a FIFO in its place
    // would otherwise hold the host's UI thread in open until someone writes to it.
    const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot open " + path + ": " + std::strerror (errno);
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer{fd};
    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0)
    {
        error = "cannot read " + path + ": " + std::strerror (errno);
        return false;
    }
    if (!S_ISREG (info.st_mode))
    {
        error = path + (S_ISDIR (info.st_mode)    ? " is a folder, not a description file"
                        : S_ISFIFO (info.st_mode) ? " is a FIFO, not a description file"
                                                  : " is not a regular file");
        return false;
    }
    if (info.st_size <= 0 || static_cast<std::uintmax_t> (info.st_size) > maxBytes)
    {
        error = path + (info.st_size <= 0 ? ": empty description" : ": description too large");
        return false;
    }
    data.assign (static_cast<std::size_t> (info.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size())
    {
        const ssize_t n = ::read (fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = "cannot read " + path;
            return false;
        }
        done += static_cast<std::size_t> (n);
    }
    return true;
}

} // namespace VSTGUI
