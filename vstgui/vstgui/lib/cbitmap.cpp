// Bitmap variants and their choice by scale factor.
#include "cbitmap.h"

#include <cmath>

namespace VSTGUI {

CBitmap::CBitmap (std::unique_ptr<PlatformBitmap> base)
{
    if (base)
    {
        size = {base->getPixelWidth () / base->getScaleFactor (), base->getPixelHeight () / base->getScaleFactor ()};
        bitmaps.push_back (std::move (base));
    }
}

bool CBitmap::addBitmap (std::unique_ptr<PlatformBitmap> variant)
{
    if (!variant)
        return false;
    const double s = variant->getScaleFactor ();
    if (std::abs (variant->getPixelWidth () - size.x * s) > 0.5 ||
        std::abs (variant->getPixelHeight () - size.y * s) > 0.5)
        return false;
    for (auto& b : bitmaps)
        if (b->getScaleFactor () == s)
            return false;
    bitmaps.push_back (std::move (variant));
    return true;
}

const PlatformBitmap* CBitmap::getBestPlatformBitmapForScaleFactor (double scaleFactor) const
{
    // The coarsest variant that is at least as fine as the display, else the finest there is.
    const PlatformBitmap* fitting = nullptr;
    const PlatformBitmap* finest = nullptr;
    for (auto& b : bitmaps)
    {
        const double s = b->getScaleFactor ();
        if (s >= scaleFactor - 1e-9 && (!fitting || s < fitting->getScaleFactor ()))
            fitting = b.get ();
        if (!finest || s > finest->getScaleFactor ())
            finest = b.get ();
    }
    return fitting ? fitting : finest;
}

} // namespace VSTGUI
