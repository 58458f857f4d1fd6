// PNG fixtures drawn with cairo and the tests' resource lookup.
#include "TestSupport.h"
#include "vstgui/lib/platform/platformresources.h"

#include <cairo.h>
#include <map>

namespace TestSupport
{

namespace
{
// Function-local static, so the table exists on first call whatever order other statics are built
// in; keys are exactly the names passed to addResource, and find is case-sensitive.
std::map<std::string, std::vector<unsigned char>>& table()
{
    static std::map<std::string, std::vector<unsigned char>> t;
    return t;
}

// Installed as VSTGUI's resource lookup. An unknown name returns false and leaves out untouched; a
// hit points out at the vector's own bytes, which stay valid only until that entry is replaced or
// clearResources empties the table.
bool lookup (const char* name, VSTGUI::ResourceData& out)
{
    auto it = table().find (name);
    if (it == table().end())
        return false;
    out = {it->second.data(), it->second.size()};
    return true;
}

// cairo's PNG stream callback: appends each chunk to the vector passed as closure and never
// reports an error.
cairo_status_t writeChunk (void* closure, const unsigned char* data, unsigned int length)
{
    auto* v = static_cast<std::vector<unsigned char>*> (closure);
    v->insert (v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

// The surface is frameHeight times the frame count high: makeStripPng (10, 10, {red, green}) gives
// a 10x20 image, red in rows 0 to 9 and green in rows 10 to 19.
std::vector<unsigned char> makeStripPng (int width, int frameHeight,
                                         const std::vector<VSTGUI::CColor>& frames)
{
    cairo_surface_t* s =
        cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, frameHeight * int (frames.size()));
    cairo_t* cr = cairo_create (s);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const auto& c = frames[i];
        // CColor holds 0 to 255 per channel; cairo takes 0 to 1.
        cairo_set_source_rgba (cr, c.red / 255., c.green / 255., c.blue / 255., c.alpha / 255.);
        cairo_rectangle (cr, 0, double (i) * frameHeight, width, frameHeight);
        cairo_fill (cr);
    }
    cairo_destroy (cr);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream (s, writeChunk, &png);
    cairo_surface_destroy (s);
    return png;
}

void addResource (const std::string& upperName, std::vector<unsigned char> bytes)
{
    // Replaces any bytes stored under the same name; the lookup is installed again on every call.
    table()[upperName] = std::move (bytes);
    VSTGUI::setResourceLookup (lookup);
}

void clearResources()
{
    table().clear();
    // Also uninstalls the lookup, so later tests no longer find these images.
    VSTGUI::setResourceLookup (nullptr);
}

} // namespace TestSupport
