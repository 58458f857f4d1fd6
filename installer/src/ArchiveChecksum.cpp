// CRC-32, reflected, polynomial 0xEDB88320, one table lookup per byte.
#include "ArchiveChecksum.h"

#include <array>

namespace Installer
{

namespace
{

// Each table entry is the byte value shifted right eight times, with the polynomial xored in
// whenever the low bit falls out as one. It is computed at compile time.
constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

} // namespace

uint32_t archiveChecksum (const char* data, size_t size, uint32_t previous)
{
    // Inverting on entry and exit makes chaining work: a default previous of 0 starts the register
    // at 0xFFFFFFFF, and passing one piece's result carries the state on to the next.
    uint32_t c = ~previous;
    for (size_t i = 0; i < size; ++i)
        c = kTable[(c ^ static_cast<unsigned char> (data[i])) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t readStoredChecksum (const unsigned char stored[4])
{
    return uint32_t (stored[0]) | uint32_t (stored[1]) << 8 | uint32_t (stored[2]) << 16 |
           uint32_t (stored[3]) << 24;
}

// Least significant byte first: 0x12345678 is stored as 78 56 34 12, which readStoredChecksum
// reverses.
void writeStoredChecksum (uint32_t checksum, unsigned char stored[4])
{
    for (int i = 0; i < 4; ++i)
        stored[i] = static_cast<unsigned char> (checksum >> (8 * i));
}

} // namespace Installer
