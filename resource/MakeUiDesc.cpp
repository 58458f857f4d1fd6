// Build step: writes editor.uidesc to the path given.
#include "UiDescWriter.h"

#include <cstdio>
#include <fstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <editor.uidesc>\n", argv[0]);
        // Status 2 marks wrong usage and is kept apart from status 1, which reports a failed
        // write.
        return 2;
    }
    std::ofstream out (argv[1], std::ios::binary | std::ios::trunc);
    out << Resource::writeUiDescription();
    out.close();
    // Tested after close, so a failure while flushing the last buffered text is also reported.
    if (!out)
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
