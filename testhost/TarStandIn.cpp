// tar.exe for the tests under wine, which has no tar: "tar -xf ARCHIVE -C FOLDER" for the
// setup program's ustar archive (folders and regular files below "./"), nothing more. Exit
// status 0 when every member was written, 2 for a usage error, 1 for anything else.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Headers take one block each, and member data is padded up to a whole number of blocks.
constexpr std::size_t kBlock = 512;

int fail (const std::string& message)
{
    std::fprintf (stderr, "tar: %s\n", message.c_str());
    return 1;
}

// Leading spaces are skipped, then octal digits are read up to the first other byte, such as a NUL
// or space terminator. For example, "0000644 " gives 420. The function returns false when the
// field holds no digit.
bool octal (const unsigned char* field, std::size_t length, uint64_t& value)
{
    value = 0;
    std::size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i, digits = true)
        value = value * 8 + (field[i] - '0');
    return digits;
}

// Converts through the ANSI code page. An empty or unconvertible string gives an empty result.
std::wstring wide (const std::string& s)
{
    const int n =
        MultiByteToWideChar (CP_ACP, 0, s.data(), static_cast<int> (s.size()), nullptr, 0);
    std::wstring w (static_cast<std::size_t> (n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar (CP_ACP, 0, s.data(), static_cast<int> (s.size()), w.data(), n);
    return w;
}

// An existing folder counts as created, so a folder that is already there does not stop
// extraction.
bool makeFolder (const std::wstring& path)
{
    return CreateDirectoryW (path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

// The options may come in any order, and a repeated option keeps its last value. The whole archive
// is read into memory before any member is written.
int main (int argc, char** argv)
{
    std::string archive, folder = ".";
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-xf" && i + 1 < argc)
            archive = argv[++i];
        else if (arg == "-C" && i + 1 < argc)
            folder = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: tar -xf ARCHIVE [-C FOLDER]\n");
            return 2;
        }
    }
    if (archive.empty())
    {
        std::fprintf (stderr, "usage: tar -xf ARCHIVE [-C FOLDER]\n");
        return 2;
    }
    FILE* in = _wfopen (wide (archive).c_str(), L"rb");
    if (!in)
        return fail ("cannot open " + archive);
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread (chunk, 1, sizeof chunk, in)) > 0;)
        bytes.insert (bytes.end(), chunk, chunk + n);
    std::fclose (in);

    std::size_t at = 0;
    while (true)
    {
        // An archive that runs out before an all-zero block fails, even after complete members.
        if (at + kBlock > bytes.size())
            return fail ("archive ends without its end blocks");
        const unsigned char* header = bytes.data() + at;
        // The first all-zero block ends extraction; the block after it is not read.
        bool zero = true;
        for (std::size_t i = 0; i < kBlock && zero; ++i)
            zero = header[i] == 0;
        if (zero)
            break;
        uint64_t size = 0, checksum = 0;
        if (!octal (header + 124, 12, size) || !octal (header + 148, 8, checksum))
            return fail ("damaged header");
        // The checksum sums every header byte, with its own eight bytes counted as spaces. The
        // magic must be "ustar" followed by a NUL.
        uint64_t sum = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            sum += (i >= 148 && i < 156) ? ' ' : header[i];
        if (sum != checksum || std::memcmp (header + 257, "ustar", 6) != 0)
            return fail ("damaged header");
        // The name field may fill all 100 bytes without a NUL. The ustar prefix field is not read.
        const std::string name (reinterpret_cast<const char*> (header),
                                strnlen (reinterpret_cast<const char*> (header), 100));
        // A name must begin with "./" and hold no "..", colon or backslash, so every path stays
        // below the target folder.
        if (name.rfind ("./", 0) != 0 || name.find ("..") != std::string::npos ||
            name.find (':') != std::string::npos || name.find ('\\') != std::string::npos)
            return fail ("member outside the folder: " + name);
        at += kBlock;
        // Data is rounded up to whole blocks: a size of 1000 occupies 1024 bytes.
        const uint64_t padded = (size + kBlock - 1) / kBlock * kBlock;
        if (padded > bytes.size() - at)
            return fail ("member data past the end: " + name);
        std::string relative = name.substr (2);
        for (auto& c : relative)
            if (c == '/')
                c = '\\';
        const std::wstring path = wide (folder + "\\" + relative);
        // Only folders ('5') and regular files ('0' or NUL) are written. Parent folders are not
        // created here, so a folder's entry must come before its files.
        if (header[156] == '5')
        {
            if (!makeFolder (path))
                return fail ("cannot create " + name);
        }
        else if (header[156] == '0' || header[156] == 0)
        {
            FILE* out = _wfopen (path.c_str(), L"wb");
            if (!out)
                return fail ("cannot create " + name);
            const bool written = std::fwrite (bytes.data() + at, 1, size, out) == size;
            if (std::fclose (out) != 0 || !written)
                return fail ("cannot write " + name);
        }
        else
            return fail ("unsupported member type: " + name);
        // This skips the data and its padding to reach the next header.
        at += padded;
    }
    return 0;
}
