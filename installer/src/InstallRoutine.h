// Installs the carried bundle archive through a platform layer.
#pragma once

#include "Platform.h"

namespace Installer
{

// The archive file's name inside the run's private folder.
constexpr const char* kArchiveFileName = "temp_brasswick_Klarvine_2_DEMO.tar";

// Clears the bundle folder, writes the archive into a private temporary folder, unpacks it,
// checks that every packed member arrived at its packed size, writes the uninstall script and
// registers the uninstall entry. The private folder is removed at the end, on failure too.
// A damaged archive is refused before anything on the system changes. Throws on any failure.
void InstallBundle (Platform& platform, const char* archive, int32_t archiveSize);

} // namespace Installer
