// The archive linked into the program is the packed file, byte for byte, and reads as ustar.
#include "BundleArchive.h"
#include "InstallerTestHelpers.h"
#include "UstarArchive.h"

#include <gtest/gtest.h>

namespace {

TEST (EmbeddedArchive, IsThePackedBundle)
{
    int64_t size = bundleArchiveEnd - bundleArchive;
    EXPECT_EQ (std::string (bundleArchive, size_t (size)), InstallerTest::readFile (KLARVINE_BUNDLE_ARCHIVE));
    std::vector<Installer::UstarEntry> entries = Installer::listUstar (bundleArchive, size);
    ASSERT_FALSE (entries.empty ());
    EXPECT_EQ (entries.front ().name, "./");
    EXPECT_LT (size, Installer::kUstarLimit);
}

} // namespace
