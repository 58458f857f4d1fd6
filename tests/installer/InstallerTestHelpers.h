// Temporary folders, file helpers and the fixture bundle shared by the installer tests.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace InstallerTest
{

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempRoot
{
public:
    explicit TempRoot (const std::string& stem = "klarvine_test_")
    {
        std::string pattern = (fs::temp_directory_path() / (stem + "XXXXXX")).string();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("mkdtemp failed");
        path = pattern;
    }
    ~TempRoot()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
    TempRoot (const TempRoot&) = delete;
    TempRoot& operator= (const TempRoot&) = delete;

    fs::path path;
};

inline void writeFile (const fs::path& path, const std::string& bytes, int64_t mtime = 1700000000)
{
    fs::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary) << bytes;
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat (AT_FDCWD, path.c_str(), times, 0);
}

inline std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

inline void setTime (const fs::path& path, int64_t mtime)
{
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat (AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline unsigned modeOf (const fs::path& path)
{
    struct stat info
    {
    };
    ::lstat (path.c_str(), &info);
    return info.st_mode & 07777;
}

// A bytes pattern that shows a shifted or truncated copy.
inline std::string pattern (size_t size, unsigned seed)
{
    std::string bytes (size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char ((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

// The archive's members in their order, with the Linux module in place of the Windows one.
inline const std::vector<std::string> kBundleOrder{
    "./",
    "./Contents/",
    "./Contents/Resources/",
    "./Contents/x86_64-linux/",
    "./Contents/x86_64-linux/Klarvine_2_DEMO.so",
    "./Contents/Resources/editor.uidesc",
    "./Contents/Resources/Snapshots/",
    "./Contents/Resources/Snapshots/BD34B9778CA655F7887C2923A7E3E577_snapshot.png",
    "./Contents/Resources/Snapshots/BD34B9778CA655F7887C2923A7E3E577_snapshot_2.0x.png",
};

// The bundle's files as the module build leaves them: relative path to contents.
inline const std::map<std::string, std::string>& fixtureFiles()
{
    static const std::map<std::string, std::string> files{
        {"Contents/x86_64-linux/Klarvine_2_DEMO.so", pattern (1300, 1)},
        {"Contents/Resources/editor.uidesc", pattern (700, 2)},
        {"Contents/Resources/Snapshots/BD34B9778CA655F7887C2923A7E3E577_snapshot.png",
         pattern (512, 3)},
        {"Contents/Resources/Snapshots/BD34B9778CA655F7887C2923A7E3E577_snapshot_2.0x.png",
         pattern (1, 4)},
    };
    return files;
}

// Writes the fixture bundle with fixed times: files at 1700000000 + n, folders at 1600000000 + n.
inline void makeFixtureBundle (const fs::path& bundle)
{
    int64_t n = 0;
    for (const auto& [name, bytes] : fixtureFiles())
        writeFile (bundle / name, bytes, 1700000000 + n++);
    n = 0;
    for (const char* folder : {"", "Contents", "Contents/Resources", "Contents/x86_64-linux",
                               "Contents/Resources/Snapshots"})
        setTime (bundle / folder, 1600000000 + n++);
}

} // namespace InstallerTest
