// Build step: packs a bundle folder into the installer's ustar archive and stores the archive's
// checksum beside it.
#include "ArchiveChecksum.h"
#include "BundleMembers.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

namespace
{

// A file that did not change keeps its time stamp, so the program is not linked again.
bool sameAsFile (const std::vector<char>& bytes, const char* path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> old ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

bool writeIfChanged (const std::vector<char>& bytes, const char* path)
{
    if (sameAsFile (bytes, path))
        return true;
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), std::streamsize (bytes.size()));
    out.close();
    if (!out)
        std::fprintf (stderr, "bundle_packer: cannot write %s\n", path);
    return bool (out);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s <bundle folder> <archive> <checksum file>\n", argv[0]);
        return 2;
    }
    try
    {
        std::vector<char> archive =
            Installer::packUstar (Installer::loadBundle (Installer::listBundle (argv[1])));
        unsigned char stored[4];
        Installer::writeStoredChecksum (Installer::archiveChecksum (archive.data(), archive.size()),
                                        stored);
        std::vector<char> checksum (stored, stored + 4);
        if (!writeIfChanged (archive, argv[2]) || !writeIfChanged (checksum, argv[3]))
            return 1;
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "bundle_packer: %s\n", error.what());
        return 1;
    }
    return 0;
}
