// The archive linked into the program is the packed file, byte for byte, reads as ustar, and
// carries the checksum the build stored beside it.
#include "ArchiveChecksum.h"
#include "BundleArchive.h"
#include "InstallerTestHelpers.h"
#include "UstarArchive.h"

#include <gtest/gtest.h>

namespace
{

TEST (EmbeddedArchive, IsThePackedBundle)
{
    int64_t size = bundleArchiveEnd - bundleArchive;
    EXPECT_EQ (std::string (bundleArchive, size_t (size)),
               InstallerTest::readFile (KLARVINE_BUNDLE_ARCHIVE));
    std::vector<Installer::UstarEntry> entries = Installer::listUstar (bundleArchive, size);
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries.front().name, "./");
    EXPECT_LT (size, Installer::kUstarLimit);

    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bundleArchiveChecksum), 4),
               InstallerTest::readFile (KLARVINE_BUNDLE_CHECKSUM));
    EXPECT_EQ (Installer::readStoredChecksum (bundleArchiveChecksum),
               Installer::archiveChecksum (bundleArchive, size_t (size)));
}

// The archive of the build's own bundle: the members in their order and nothing else, each file
// at the size the build left it. The UI description joins the bundle with the editor's resources;
// a build without them packs the rest.
TEST (EmbeddedArchive, HoldsTheBundleMembersInTheirOrder)
{
    const InstallerTest::fs::path bundle = KLARVINE_BUNDLE_DIR;
    std::vector<std::string> expected;
    for (const std::string& name : InstallerTest::kBundleOrder)
        if (name != "./Contents/Resources/editor.uidesc" ||
            InstallerTest::fs::exists (bundle / name))
            expected.push_back (name);

    std::vector<std::string> names;
    for (const Installer::UstarEntry& entry :
         Installer::listUstar (bundleArchive, bundleArchiveEnd - bundleArchive))
    {
        names.push_back (entry.name);
        if (!entry.directory)
        {
            EXPECT_EQ (uintmax_t (entry.size), InstallerTest::fs::file_size (bundle / entry.name))
                << entry.name;
        }
    }
    EXPECT_EQ (names, expected);
}

} // namespace
