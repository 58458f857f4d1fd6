// Build step: draws every bitmap at 1x and 2x into a folder, and writes the listings that link
// them into the module (an assembler table for Linux, a resource script for Windows).
#include "ArtCanvas.h"
#include "ArtPainters.h"
#include "BitmapTable.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

// A path inside a quoted assembler or resource-script string.
std::string quotedPath (const std::string& path)
{
    // Puts a backslash before each double quote and each backslash. A Windows path such as
    // C:\art\a.png becomes C:\\art\\a.png, which the assembler and the resource compiler read back
    // unchanged.
    std::string out;
    for (char c : path)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

bool paintFile (const Resource::BitmapRow& row, Art::Painter paint, int scale,
                const std::string& path)
{
    cairo_surface_t* surface =
        cairo_image_surface_create (CAIRO_FORMAT_ARGB32, row.width * scale, row.height * scale);
    cairo_t* cr = cairo_create (surface);
    // The scale lets the painter work in 1x units at both sizes, so it always sees the row's own
    // width and frame height.
    cairo_scale (cr, scale, scale);
    // Frames stack from top to bottom. A row 60 high with 3 frames gives 20 per frame, so frame 2
    // starts at 40, which is pixel row 80 in the 2x file.
    const double frameHeight = static_cast<double> (row.height) / row.frames;
    for (int i = 0; i < row.frames; ++i)
    {
        // Save and restore undo the translation and the clip, so each frame starts from the
        // untranslated origin. The clip keeps each painter inside its own frame.
        cairo_save (cr);
        cairo_translate (cr, 0.0, i * frameHeight);
        cairo_rectangle (cr, 0.0, 0.0, row.width, frameHeight);
        cairo_clip (cr);
        paint (cr, {i, static_cast<double> (row.width), frameHeight});
        cairo_restore (cr);
    }
    // The status is read before the context is destroyed. A failed cairo call anywhere above
    // leaves the context in an error status, and then no file is written.
    const bool drawn = cairo_status (cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy (cr);
    const bool written =
        drawn && cairo_surface_write_to_png (surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy (surface);
    return written;
}

// The table the module's lookup walks: for each file its upper-case name, first byte and end.
std::string assemblerListing (const std::string& dir)
{
    std::string s = "/* The editor's bitmaps, linked into the module. Generated. */\n"
                    "    .section .rodata.klarvine_resources,\"a\"\n";
    std::string names, entries;
    // n numbers the files in table order, 1x before 2x for each row. This gives each label a
    // unique suffix and ends as the entry count: 10 rows give 20.
    int n = 0;
    for (const auto& row : Resource::bitmapTable())
        for (int scale : {1, 2})
        {
            const std::string file = Resource::bitmapFile (row, scale);
            const std::string id = std::to_string (n++);
            s += "    .balign 16\n.Ldata" + id + ":\n    .incbin \"" +
                 quotedPath (dir + "/" + file) + "\"\n.Lend" + id + ":\n";
            names += ".Lname" + id + ":\n    .asciz \"" + Resource::resourceName (file) + "\"\n";
            entries += "    .dc.a .Lname" + id + ", .Ldata" + id + ", .Lend" + id + "\n";
        }
    s += names;
    // The table holds addresses, so it goes in a relocatable read-only data section. Its symbols
    // are global but hidden, so the module's other objects can reach them but they are not
    // exported. The last line marks the stack as not executable.
    s += "\n    .section .data.rel.ro.klarvine_resources,\"aw\"\n"
         "    .balign 16\n"
         "    .globl klarvineResourceTable\n"
         "    .hidden klarvineResourceTable\n"
         "klarvineResourceTable:\n" +
         entries +
         "    .globl klarvineResourceCount\n"
         "    .hidden klarvineResourceCount\n"
         "    .balign 4\n"
         "klarvineResourceCount:\n"
         "    .long " +
         std::to_string (n) + "\n" + "    .section .note.GNU-stack,\"\",%progbits\n";
    return s;
}

// Windows: one "PNG" resource per file, named by the file name in upper case.
std::string resourceScript (const std::string& dir)
{
    std::string s = "// The editor's bitmaps as PNG resources of the module. Generated.\n";
    for (const auto& row : Resource::bitmapTable())
        for (int scale : {1, 2})
        {
            const std::string file = Resource::bitmapFile (row, scale);
            s += Resource::resourceName (file) + " PNG \"" + quotedPath (dir + "/" + file) + "\"\n";
        }
    return s;
}

bool writeText (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is tested after close, so a failed open, write or flush all return false.
    return static_cast<bool> (out);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s <bitmap folder> <font folder> <listing.S> <script.rc>\n",
                      argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!Art::loadFonts (argv[2]))
    {
        std::fprintf (stderr, "cannot load the DejaVu fonts from %s\n", argv[2]);
        Art::releaseFonts();
        return 1;
    }
    // Failures are counted instead of ending the run, so a single run reports every missing
    // painter and every file that cannot be written.
    int failures = 0;
    const auto painters = Art::painterTable();
    for (const auto& row : Resource::bitmapTable())
    {
        Art::Painter paint = nullptr;
        for (const auto& p : painters)
            if (std::string (p.bitmap) == row.name)
                paint = p.paint;
        if (!paint)
        {
            std::fprintf (stderr, "no painter for bitmap %s\n", row.name);
            ++failures;
            continue;
        }
        for (int scale : {1, 2})
        {
            const std::string path = dir + "/" + Resource::bitmapFile (row, scale);
            if (!paintFile (row, paint, scale, path))
            {
                std::fprintf (stderr, "cannot write %s\n", path.c_str());
                ++failures;
            }
        }
    }
    Art::releaseFonts();
    // The name lookup cannot notice a painter that no bitmap row uses, so the two counts are
    // compared as well.
    if (painters.size() != Resource::bitmapTable().size())
    {
        std::fprintf (stderr, "painters and bitmaps differ in number\n");
        ++failures;
    }
    // The listings are written even when some bitmaps failed. The script is not attempted once the
    // assembler listing fails.
    if (!writeText (argv[3], assemblerListing (dir)) || !writeText (argv[4], resourceScript (dir)))
    {
        std::fprintf (stderr, "cannot write the listings\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
