// Walks the bundle folder for the packer; the order here is the order of the archive.
#include "BundleMembers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace Installer
{

namespace fs = std::filesystem;

namespace
{

// Uses lstat, so a symbolic link is reported as a link and not followed; listBundle then rejects
// it as neither file nor folder. Any failure throws with the path.
struct stat statOf (const fs::path& path)
{
    struct stat info
    {
    };
    if (::lstat (path.c_str(), &info) != 0)
        throw std::runtime_error ("cannot read " + path.string());
    return info;
}

// Compares lower-cased bytes. When one name is a case-blind prefix of the other, the shorter comes
// first. Equal-length names that differ only in case fall back to byte order, so the result never
// depends on the folder's own order: "README" sorts before "Readme", since 'E' is below 'e'.
bool caseBlindLess (const std::string& a, const std::string& b)
{
    auto lower = [] (unsigned char c) { return std::tolower (c); };
    auto [ia, ib] = std::mismatch (a.begin(), a.end(), b.begin(), b.end(),
                                   [&] (char x, char y) { return lower (x) == lower (y); });
    if (ia == a.end() || ib == b.end())
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    return lower (*ia) < lower (*ib);
}

} // namespace

std::vector<BundleMember> listBundle (const fs::path& bundleFolder)
{
    struct stat rootInfo = statOf (bundleFolder);
    if (!S_ISDIR (rootInfo.st_mode))
        throw std::runtime_error ("not a folder: " + bundleFolder.string());

    // The root's entry has an empty relative path, so its members are named "./" plus their name.
    std::vector<BundleMember> members{{"./", true, rootInfo.st_mtime, bundleFolder}};
    // Relative folder names with a final "/"; a stack, so the folders of one listing are taken
    // up last first.
    std::vector<std::string> pending{""};
    // Popping from the back means the last subfolder pushed from a listing is walked first, while
    // the members of each listing were already appended in sorted order.
    while (!pending.empty())
    {
        std::string folder = pending.back();
        pending.pop_back();

        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator (bundleFolder / folder))
            names.push_back (entry.path().filename().string());
        // directory_iterator gives no fixed order, so the sort is what makes the archive the same
        // from build to build.
        std::sort (names.begin(), names.end(), caseBlindLess);

        for (const std::string& name : names)
        {
            fs::path source = bundleFolder / folder / name;
            struct stat info = statOf (source);
            if (S_ISDIR (info.st_mode))
            {
                members.push_back ({"./" + folder + name + "/", true, info.st_mtime, source});
                pending.push_back (folder + name + "/");
            }
            else if (S_ISREG (info.st_mode))
                members.push_back ({"./" + folder + name, false, info.st_mtime, source});
            else
                throw std::runtime_error ("neither file nor folder: " + source.string());
        }
    }
    return members;
}

std::vector<UstarMember> loadBundle (const std::vector<BundleMember>& members)
{
    std::vector<UstarMember> loaded;
    for (const BundleMember& member : members)
    {
        UstarMember packed{member.name, member.directory, member.mtime, {}};
        if (!member.directory)
        {
            std::ifstream in (member.source, std::ios::binary | std::ios::ate);
            // Opened at the end, tellg gives the file's size; a failed open leaves size at -1, and
            // the resize is kept at zero.
            std::streamoff size = in ? std::streamoff (in.tellg()) : -1;
            packed.data.resize (size_t (std::max<std::streamoff> (size, 0)));
            in.seekg (0);
            // The read must deliver exactly the size measured; a short read or a failed open
            // throws, so no member goes into the archive half loaded.
            if (size < 0 || !in.read (packed.data.data(), size))
                throw std::runtime_error ("cannot read " + member.source.string());
        }
        loaded.push_back (std::move (packed));
    }
    return loaded;
}

} // namespace Installer
