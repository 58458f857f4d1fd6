// Lists a bundle folder's members in the archive's order and loads them for packing.
#pragma once

#include "UstarArchive.h"

#include <filesystem>
#include <vector>

namespace Installer
{

struct BundleMember
{
    std::string name; // archive name: "./", "./Contents/", ...
    bool directory = false;
    int64_t mtime = 0;
    std::filesystem::path source; // the file or folder it is packed from
};

// The bundle folder itself first, as "./". Then, folder by folder, each folder's entries in
// case-blind name order, the folders among them taken up last first: this gives
// "./Contents/Resources/" before "./Contents/x86_64-*/", but the module before "editor.uidesc".
// Throws std::runtime_error for anything but regular files and folders (links included).
std::vector<BundleMember> listBundle (const std::filesystem::path& bundleFolder);

std::vector<UstarMember> loadBundle (const std::vector<BundleMember>& members);

} // namespace Installer
