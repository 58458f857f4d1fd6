// Bitmap pixels as cairo image surfaces, decoded from PNG bytes held in memory.
#include "../cbitmap.h"

#include <cairo.h>
#include <cstring>

namespace VSTGUI
{

namespace
{
// Limits each side both of decoded PNGs and of blank bitmaps.
constexpr int32 kMaxBitmapSide = 16384; // the tallest strip of the editor is 16320 pixels (2x knob)

struct PngReader
{
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

// Cairo's read callback: fails when fewer bytes remain than asked rather than reading past the
// buffer; pos only grows by checked lengths, so size - pos never wraps.
cairo_status_t readPng (void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<PngReader*> (closure);
    if (length > r->size - r->pos)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy (out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Needs 24 bytes: signature (8), chunk length (4), "IHDR" (4), then big-endian width at offset 16
// and height at 20; a zero side is rejected too.
bool pngSizeAcceptable (const unsigned char* data, std::size_t size)
{
    // Check the header's declared size before cairo allocates for it.
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp (data, sig, 8) != 0 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&] (std::size_t o)
    {
        return (uint32 (data[o]) << 24) | (uint32 (data[o + 1]) << 16) |
               (uint32 (data[o + 2]) << 8) | uint32 (data[o + 3]);
    };
    const uint32 w = be32 (16), h = be32 (20);
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}
} // namespace

// Reads only the header, decoding no pixels.
bool PlatformBitmap::readPNGSize (const unsigned char* data, std::size_t size, int32& width,
                                  int32& height)
{
    if (!data || !pngSizeAcceptable (data, size))
        return false;
    auto be32 = [&] (std::size_t o)
    {
        return (uint32 (data[o]) << 24) | (uint32 (data[o + 1]) << 16) |
               (uint32 (data[o + 2]) << 8) | uint32 (data[o + 3]);
    };
    width = static_cast<int32> (be32 (16));
    height = static_cast<int32> (be32 (20));
    return true;
}

// The bitmap owns its surface and destroys it.
PlatformBitmap::~PlatformBitmap()
{
    if (surface)
        cairo_surface_destroy (static_cast<cairo_surface_t*> (surface));
}

std::unique_ptr<PlatformBitmap> PlatformBitmap::createFromPNG (const unsigned char* data,
                                                               std::size_t size, double scaleFactor)
{
    // The negated range test also rejects a NaN scale factor.
    if (!data || !pngSizeAcceptable (data, size) || !(scaleFactor >= 1. && scaleFactor <= 4.))
        return nullptr;
    PngReader reader{data, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream (readPng, &reader);
    // A failed surface is still an object that must be destroyed.
    if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy (s);
        return nullptr;
    }
    std::unique_ptr<PlatformBitmap> b (new PlatformBitmap);
    b->surface = s;
    // Pixel sizes come from the decoded surface rather than the header.
    b->pixelWidth = cairo_image_surface_get_width (s);
    b->pixelHeight = cairo_image_surface_get_height (s);
    b->scaleFactor = scaleFactor;
    return b;
}

std::unique_ptr<PlatformBitmap> PlatformBitmap::create (int32 pixelWidth, int32 pixelHeight,
                                                        double scaleFactor)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxBitmapSide ||
        pixelHeight > kMaxBitmapSide)
        return nullptr;
    // Blank bitmaps are 32-bit ARGB.
    cairo_surface_t* s = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy (s);
        return nullptr;
    }
    std::unique_ptr<PlatformBitmap> b (new PlatformBitmap);
    b->surface = s;
    b->pixelWidth = pixelWidth;
    b->pixelHeight = pixelHeight;
    b->scaleFactor = scaleFactor;
    return b;
}

} // namespace VSTGUI
