// The UI description's file on Windows, through std::filesystem with a UTF-8 path.
#include "../platformfiles.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace VSTGUI
{

bool readDescriptionFile (const std::string& path, std::size_t maxBytes, std::string& data,
                          std::string& error)
{
    // The path is UTF-8; a narrow path would go through the system's code page. Only a regular
    // file is read.
    const std::filesystem::path file (std::u8string (path.begin(), path.end()));
    std::error_code ec;
    if (!std::filesystem::is_regular_file (file, ec))
    {
        error = path + (ec ? ": cannot open" : " is not a regular file");
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size (file, ec);
    if (ec || size == 0 || size > maxBytes)
    {
        error = path + (ec          ? ": cannot read"
                        : size == 0 ? ": empty description"
                                    : ": description too large");
        return false;
    }
    std::ifstream in (file, std::ios::binary);
    data.assign (static_cast<std::size_t> (size), '\0');
    if (!in.read (data.data(), static_cast<std::streamsize> (size)))
    {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace VSTGUI
