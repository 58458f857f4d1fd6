// The bundle archive: member order, every header field, block layout, and bsdtar's output for the
// same member list.
#include "UstarArchive.h"
#include "BundleMembers.h"
#include "InstallerTestHelpers.h"
#include "SystemRoutines.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace Installer;
using namespace InstallerTest;

// Takes length raw bytes, NULs included, so a comparison sees every padding byte.
std::string field (const char* block, size_t offset, size_t length)
{
    return std::string (block + offset, length);
}

// Zero-padded octal of at least digits width; octal(1000, 11) gives "00000001750".
std::string octal (int64_t value, int digits)
{
    char text[32];
    std::snprintf (text, sizeof text, "%0*llo", digits, static_cast<unsigned long long> (value));
    return text;
}

std::string zeros (size_t n)
{
    return std::string (n, '\0');
}

// Builds a fixture bundle in a temporary root, lists it and packs it once. Because members and
// archive come in the same order, the tests can walk them side by side.
struct Packed
{
    TempRoot root;
    // bundle is initialised from root.path, so root has to stay declared above it.
    fs::path bundle = root.path / "Klarvine_2_DEMO.vst3";
    std::vector<BundleMember> members;
    std::vector<char> archive;

    Packed()
    {
        makeFixtureBundle (bundle);
        members = listBundle (bundle);
        archive = packUstar (loadBundle (members));
    }
};

TEST (UstarArchive, MembersFollowTheBundleOrder)
{
    Packed packed;
    std::vector<std::string> names;
    for (const BundleMember& member : packed.members)
        names.push_back (member.name);
    EXPECT_EQ (names, kBundleOrder);
}

TEST (UstarArchive, EveryHeaderFieldBlockAndEndAsSpecified)
{
    Packed packed;
    const std::vector<char>& archive = packed.archive;
    int64_t at = 0;
    for (const BundleMember& member : packed.members)
    {
        SCOPED_TRACE (member.name);
        // The ASSERT stops this member's checks before a header past the archive's end would be
        // read.
        ASSERT_LE (at + kUstarBlock, int64_t (archive.size()));
        const char* block = archive.data() + at;
        // Directories carry no data, so their size field is expected to be zero.
        std::string data = member.directory ? "" : readFile (member.source);

        EXPECT_EQ (field (block, 0, 100), member.name + zeros (100 - member.name.size()));
        // Mode is six octal digits, a space and a NUL: 000777 for directories and 000666 for
        // files.
        EXPECT_EQ (field (block, 100, 8),
                   std::string (member.directory ? "000777" : "000666") + " " + zeros (1));
        EXPECT_EQ (field (block, 108, 8), "000000 " + zeros (1));
        EXPECT_EQ (field (block, 116, 8), "000000 " + zeros (1));
        // Eleven octal digits and a space; a 1000-byte file gives "00000001750 ".
        EXPECT_EQ (field (block, 124, 12), octal (int64_t (data.size()), 11) + " ");
        struct stat info
        {
        };
        ::lstat (member.source.c_str(), &info);
        // lstat takes the modification time of the path itself without following a link.
        EXPECT_EQ (field (block, 136, 12), octal (info.st_mtime, 11) + " ");
        // The checksum adds all 512 header bytes, with its own 8 bytes counted as spaces. If the
        // other bytes sum to 5000, adding 8 × 32 gives 5256, octal 12210, stored as "012210", a
        // NUL and a space.
        unsigned sum = 0;
        for (int i = 0; i < 512; ++i)
            sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char> (block[i]);
        EXPECT_EQ (field (block, 148, 8), octal (sum, 6) + zeros (1) + " ");
        // Type flag '5' marks a directory and '0' a regular file.
        EXPECT_EQ (block[156], member.directory ? '5' : '0');
        EXPECT_EQ (field (block, 157, 100), zeros (100));
        // The "ustar" magic and the "00" version follow the POSIX ustar layout.
        EXPECT_EQ (field (block, 257, 6), "ustar" + zeros (1));
        EXPECT_EQ (field (block, 263, 2), "00");
        EXPECT_EQ (field (block, 265, 64), zeros (64)); // user and group names
        EXPECT_EQ (field (block, 329, 8), "000000 " + zeros (1));
        EXPECT_EQ (field (block, 337, 8), "000000 " + zeros (1));
        EXPECT_EQ (field (block, 345, 167), zeros (167)); // prefix and the rest of the block

        // Data is rounded up to whole 512-byte blocks. For 700 bytes, (700 + 511) / 512 × 512 =
        // 1024, so 324 zero bytes follow the data.
        int64_t padded = (int64_t (data.size()) + 511) / 512 * 512;
        ASSERT_LE (at + 512 + padded, int64_t (archive.size()));
        EXPECT_EQ (field (block, 512, data.size()), data);
        EXPECT_EQ (field (block, 512 + data.size(), size_t (padded) - data.size()),
                   zeros (size_t (padded) - data.size()));
        // The next header starts after this header and its padded data.
        at += 512 + padded;
    }
    // Two zero blocks and nothing after them: no padding to a 10240-byte record.
    EXPECT_EQ (int64_t (archive.size()), at + 1024);
    EXPECT_EQ (field (archive.data(), size_t (at), archive.size() - size_t (at)), zeros (1024));
    EXPECT_EQ (archive.size() % 512, 0u);
}

TEST (UstarArchive, SameBytesAsBsdtarForTheSameMemberList)
{
    Packed packed;
    std::string mtree = "#mtree\n";
    for (const BundleMember& member : packed.members)
    {
        // mtree wants "." for the root and directory names without their slash. Subtracting the
        // bool directory drops the last character only for directories.
        std::string name = member.name == "./"
                               ? "."
                               : member.name.substr (0, member.name.size() - member.directory);
        // Every attribute the packer writes is given to bsdtar: type, mode, uid and gid 0, and the
        // mtime with a ".0" fraction.
        mtree += name + (member.directory ? " type=dir mode=0777" : " type=file mode=0666") +
                 " uid=0 gid=0 time=" + std::to_string (member.mtime) + ".0";
        if (!member.directory)
            mtree += " contents=" + member.source.string();
        mtree += "\n";
    }
    writeFile (packed.root.path / "list.mtree", mtree);
    fs::path theirs = packed.root.path / "bsdtar.tar";
    // "-b 1" sets a blocking factor of one 512-byte block, so bsdtar ends after the two zero
    // blocks just as the packer does.
    ASSERT_EQ (RunElevated ({"bsdtar", "--format=ustar", "-b", "1", "-cf", theirs.string(),
                             "@" + (packed.root.path / "list.mtree").string()}),
               0);
    std::string expected = readFile (theirs);
    EXPECT_EQ (std::string (packed.archive.begin(), packed.archive.end()), expected);
}

TEST (UstarArchive, RefusesBadMemberNames)
{
    // "./" plus 98 letters is exactly 100 bytes. Adding one more letter must be refused.
    const std::string longest = "./" + std::string (98, 'a'); // fills the 100-byte field exactly
    EXPECT_NO_THROW (packUstar ({{longest, false, 0, "x"}}));
    // Each bad name follows a valid root directory entry, so only the name itself can raise
    // invalid_argument.
    for (const std::string& name : {std::string ("Contents/"), std::string ("/etc/passwd"),
                                    std::string ("./a/../b"), std::string ("./.."), longest + "a"})
    {
        SCOPED_TRACE (name);
        EXPECT_THROW (packUstar ({{"./", true, 0, ""}, {name, false, 0, "x"}}),
                      std::invalid_argument);
    }
}

TEST (UstarArchive, ListingReadsBackAndRefusesDamage)
{
    Packed packed;
    std::vector<UstarEntry> entries =
        listUstar (packed.archive.data(), int64_t (packed.archive.size()));
    ASSERT_EQ (entries.size(), kBundleOrder.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].name, kBundleOrder[i]);
        EXPECT_EQ (entries[i].directory, packed.members[i].directory);
        EXPECT_EQ (entries[i].size, packed.members[i].directory
                                        ? 0
                                        : int64_t (fs::file_size (packed.members[i].source)));
    }

    struct Damage
    {
        const char* what;
        void (*apply) (std::vector<char>&);
    };
    // All of these work on the second header at offset 512 or on the archive's tail. Toggling bit
    // 0x20 of a name byte changes that byte's case.
    const Damage damages[] = {
        {"checksum", [] (std::vector<char>& a) { a[512 + 148] ^= 1; }},
        {"name", [] (std::vector<char>& a) { a[512 + 2] ^= 0x20; }},
        {"one end block", [] (std::vector<char>& a) { a.erase (a.end() - 512, a.end()); }},
        {"block after the end",
         [] (std::vector<char>& a)
         {
             static const std::string block (512, 'x');
             a.insert (a.end(), block.begin(), block.end());
         }},
        {"cut inside a member",
         [] (std::vector<char>& a) { a.erase (a.begin() + 2048 + 1024, a.end()); }},
        {"not whole blocks", [] (std::vector<char>& a) { a.push_back (0); }},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        // Each damage is applied to a fresh copy, so the damages never add up.
        std::vector<char> archive = packed.archive;
        damage.apply (archive);
        EXPECT_THROW (listUstar (archive.data(), int64_t (archive.size())), std::runtime_error);
    }
}

} // namespace
