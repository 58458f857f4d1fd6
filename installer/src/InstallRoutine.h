// Installs the carried bundle archive through a platform layer.
#pragma once

#include "Platform.h"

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
// the end, on failure too; a failure before the swap leaves the installed bundle as it was.
// Throws on any failure.
void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize,
                    uint32_t checksum);

} // namespace Installer
