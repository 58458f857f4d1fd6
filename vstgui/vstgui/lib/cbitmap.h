// Stand-in for VSTGUI's CBitmap: one picture in up to two resolutions (1x and 2x), decoded from
// PNG.
#pragma once

#include "crect.h"
#include <utility>
#include <vector>

namespace VSTGUI
{

// One decoded image at one scale factor; the pixels live in the drawing backend.
class PlatformBitmap
{
public:
    ~PlatformBitmap();
    PlatformBitmap (const PlatformBitmap&) = delete;
    PlatformBitmap& operator= (const PlatformBitmap&) = delete;

    // Decodes PNG bytes; null when they are no PNG or the image is absurdly large.
    static std::unique_ptr<PlatformBitmap> createFromPNG (const unsigned char* data,
                                                          std::size_t size, double scaleFactor);
    // A blank image of the given pixel size (for tests and generated pictures).
    static std::unique_ptr<PlatformBitmap> create (int32 pixelWidth, int32 pixelHeight,
                                                   double scaleFactor);
    // The pixel size a PNG's header declares; false when it is no PNG or absurdly large.
    static bool readPNGSize (const unsigned char* data, std::size_t size, int32& width,
                             int32& height);

    int32 getPixelWidth() const { return pixelWidth; }
    int32 getPixelHeight() const { return pixelHeight; }
    double getScaleFactor() const { return scaleFactor; }
    void* getNativeSurface() const { return surface; } // cairo_surface_t*

private:
    PlatformBitmap() = default;
    void* surface{nullptr};
    int32 pixelWidth{0};
    int32 pixelHeight{0};
    double scaleFactor{1.};
};

class CBitmap
{
public:
    using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

    explicit CBitmap (std::unique_ptr<PlatformBitmap> base);
    // From PNG files, one per scale factor; each is decoded only when first drawn at a scale it
    // suits. Null when no file is a usable PNG; files whose size does not match are left out.
    static SharedPointer<CBitmap> fromPNGs (const std::vector<std::pair<Bytes, double>>& files);

    // Size in view coordinates (pixels of the 1x image).
    CCoord getWidth() const { return size.x; }
    CCoord getHeight() const { return size.y; }

    const PlatformBitmap* getBestPlatformBitmapForScaleFactor (double scaleFactor) const;
    std::size_t getNumBitmaps() const { return variants.size(); }

private:
    struct Variant
    {
        double scale;
        int32 pixelWidth;
        int32 pixelHeight;
        Bytes png;
        mutable std::unique_ptr<PlatformBitmap> bitmap;
        mutable bool failed{false};
    };
    CBitmap() = default;
    bool fits (double scale, int32 w, int32 h) const;

    std::vector<Variant> variants;
    CPoint size;
};

using CBitmapRef = SharedPointer<CBitmap>;

} // namespace VSTGUI
