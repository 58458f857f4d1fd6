// Installs the carried bundle archive through a platform layer.
#pragma once

#include "Platform.h"

#include <filesystem>

namespace Installer
{

// The archive file's name inside the run's private folder.
constexpr const char* kArchiveFileName = "temp_brasswick_Klarvine_2_DEMO.tar";

// Checks the archive (its structure and its data against `checksum`, the build's checksum of it)
// and the folders before anything changes; removes what earlier runs left behind; writes the
// archive into a private temporary folder and unpacks it into a staging folder beside the bundle
// folder; checks that every packed member arrived at its packed size and checksum; writes the
// uninstall script into the staging folder; swaps it into the bundle folder's place; registers the
// uninstall entry. The private and staging folders (and with them the old bundle) are removed at
// the end, on failure too; a failure before the swap leaves the installed bundle as it was. One
// install at a time per bundle folder: another one refuses with AnotherInstallRunning.
// Throws on any failure; a file-system error arrives as std::runtime_error with the words of
// describeFilesystemError.
void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize,
                    uint32_t checksum);

// A file-system error as a sentence for the user: "Cannot create /usr/local/lib/vst3: read-only
// file system".
std::string describeFilesystemError (const std::filesystem::filesystem_error& error);

} // namespace Installer
