// The archive's data checksum: the standard CRC-32 values, taken whole or in pieces, and stored
// least significant byte first.
#include "ArchiveChecksum.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace Installer;

// Each case is checked twice: once in a single call, then split at every offset, where the
// checksum of the first part is passed in as the starting value for the second part. A caller may
// therefore feed the data in pieces and still get the whole-data value.
TEST (ArchiveChecksum, GivesTheStandardCrc32)
{
    struct Case
    {
        std::string data;
        uint32_t checksum;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {std::string (32, '\0'), 0x190A55ADu},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.data);
        EXPECT_EQ (archiveChecksum (c.data.data(), c.data.size()), c.checksum);
        // The split runs from 0 through the size, so an empty first part and an empty last part
        // are both tried; for "a" that means splits 0 and 1.
        for (size_t split = 0; split <= c.data.size(); ++split)
            EXPECT_EQ (archiveChecksum (c.data.data() + split, c.data.size() - split,
                                        archiveChecksum (c.data.data(), split)),
                       c.checksum)
                << split;
    }
}

TEST (ArchiveChecksum, IsStoredLeastSignificantByteFirst)
{
    unsigned char stored[4];
    // Traced: 0xCBF43926 goes out as 26, 39, F4, CB, and readStoredChecksum must turn those four
    // bytes back into the same value.
    writeStoredChecksum (0xCBF43926u, stored);
    EXPECT_EQ (stored[0], 0x26);
    EXPECT_EQ (stored[1], 0x39);
    EXPECT_EQ (stored[2], 0xF4);
    EXPECT_EQ (stored[3], 0xCB);
    EXPECT_EQ (readStoredChecksum (stored), 0xCBF43926u);
}

} // namespace
