// The data checksum of the carried archive: CRC-32 (the polynomial of zip and gzip), computed by
// the build when it packs the archive and again by the installer before it changes anything.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Installer
{

// `previous` carries a checksum over earlier data on, so data may come in pieces.
uint32_t archiveChecksum (const char* data, size_t size, uint32_t previous = 0);

// The checksum as the build stores it beside the archive: four bytes, least significant first.
uint32_t readStoredChecksum (const unsigned char stored[4]);
void writeStoredChecksum (uint32_t checksum, unsigned char stored[4]);

} // namespace Installer
