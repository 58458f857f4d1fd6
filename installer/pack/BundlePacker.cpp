// Build step: packs a bundle folder into the installer's ustar archive.
#include "BundleMembers.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

namespace
{

// An archive that did not change keeps its time stamp, so the program is not linked again.
bool sameAsFile (const std::vector<char>& archive, const char* path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> old ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return old == archive;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <bundle folder> <archive>\n", argv[0]);
        return 2;
    }
    try
    {
        std::vector<char> archive =
            Installer::packUstar (Installer::loadBundle (Installer::listBundle (argv[1])));
        if (sameAsFile (archive, argv[2]))
            return 0;
        std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
        out.write (archive.data(), std::streamsize (archive.size()));
        out.close();
        if (!out)
        {
            std::fprintf (stderr, "bundle_packer: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "bundle_packer: %s\n", error.what());
        return 1;
    }
    return 0;
}
