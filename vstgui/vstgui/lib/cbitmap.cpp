// Bitmap variants and their choice by scale factor.
#include "cbitmap.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

CBitmap::CBitmap (std::unique_ptr<PlatformBitmap> base)
{
    if (base)
    {
        // The view size is the pixel size divided by the scale; for example, 200×100 pixels at
        // scale 2 give 100×50.
        size = {base->getPixelWidth() / base->getScaleFactor(),
                base->getPixelHeight() / base->getScaleFactor()};
        Variant v{base->getScaleFactor(), base->getPixelWidth(), base->getPixelHeight(), nullptr,
                  std::move (base)};
        variants.push_back (std::move (v));
    }
}

bool CBitmap::fits (double s, int32 w, int32 h) const
{
    // A variant is accepted only when it is within half a pixel of size × scale. With size 100×50,
    // scale 2 needs 200×100, and 200×101 is refused. The loop below also keeps only one variant
    // for each scale.
    if (std::abs (w - size.x * s) > 0.5 || std::abs (h - size.y * s) > 0.5)
        return false;
    for (auto& v : variants)
        if (v.scale == s)
            return false;
    return true;
}

SharedPointer<CBitmap> CBitmap::fromPNGs (const std::vector<std::pair<Bytes, double>>& files)
{
    std::vector<Variant> found;
    for (auto& [bytes, scale] : files)
    {
        int32 w = 0, h = 0;
        // Only the PNG header is read here. Scales outside 1 to 4 are skipped, and so is NaN,
        // which fails both comparisons.
        if (!bytes || !(scale >= 1. && scale <= 4.) ||
            !PlatformBitmap::readPNGSize (bytes->data(), bytes->size(), w, h))
            continue;
        // bitmap stays null until the variant is first chosen for drawing.
        found.push_back ({scale, w, h, bytes, nullptr});
    }
    if (found.empty())
        return nullptr;
    // The coarsest image fixes the size; finer ones join when they match it.
    std::sort (found.begin(), found.end(), [] (auto& a, auto& b) { return a.scale < b.scale; });
    // new is used because the default constructor is private.
    SharedPointer<CBitmap> bitmap (new CBitmap);
    bitmap->size = {found.front().pixelWidth / found.front().scale,
                    found.front().pixelHeight / found.front().scale};
    for (auto& v : found)
        if (bitmap->fits (v.scale, v.pixelWidth, v.pixelHeight))
            bitmap->variants.push_back (std::move (v));
    return bitmap;
}

// A variant whose decode fails is marked and skipped on the next pass. Each pass either returns or
// marks one more variant, so the loop ends. With variants at 1 and 2, a display at 1.5 takes 2,
// and a display at 3 also takes 2 as the finest.
const PlatformBitmap* CBitmap::getBestPlatformBitmapForScaleFactor (double scaleFactor) const
{
    for (;;)
    {
        // The coarsest variant that is at least as fine as the display, else the finest there is.
        const Variant* fitting = nullptr;
        const Variant* finest = nullptr;
        for (auto& v : variants)
        {
            if (v.failed)
                continue;
            // The 1e-9 margin lets a scale equal to the display's count as fitting despite
            // rounding.
            if (v.scale >= scaleFactor - 1e-9 && (!fitting || v.scale < fitting->scale))
                fitting = &v;
            if (!finest || v.scale > finest->scale)
                finest = &v;
        }
        const Variant* best = fitting ? fitting : finest;
        if (!best)
            return nullptr;
        if (!best->bitmap && best->png)
        {
            // bitmap and failed are mutable, which lets this const method decode and cache.
            best->bitmap =
                PlatformBitmap::createFromPNG (best->png->data(), best->png->size(), best->scale);
            // An image whose decoded size differs from the size its header declared is discarded
            // and marked failed.
            if (best->bitmap && (best->bitmap->getPixelWidth() != best->pixelWidth ||
                                 best->bitmap->getPixelHeight() != best->pixelHeight))
                best->bitmap.reset();
            if (!best->bitmap)
                best->failed = true;
        }
        if (best->bitmap)
            return best->bitmap.get();
    }
}

} // namespace VSTGUI
