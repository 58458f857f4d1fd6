// Frame choice and drawing of a movie bitmap.
#include "cmoviebitmap.h"
#include "../cdrawcontext.h"

#include <cmath>

namespace VSTGUI
{

CMovieBitmap::CMovieBitmap (const CRect& size, IControlListener* l, int32 t, int32 n, CCoord h,
                            CBitmapRef background, const CPoint& off)
    : CControl (size, l, t, std::move (background)), subPixmaps (n > 0 ? n : 1),
      heightOfOneImage (h), offset (off)
{
}

int32 CMovieBitmap::getFrameIndex() const
{
    // Rounds to the nearest frame: with 10 frames, 0.5 gives 0.5 * 9 + 0.5 = 5, so frame 5; the
    // clamp keeps the index inside the strip.
    const auto i =
        static_cast<int32> (std::floor (getValueNormalized() * float (subPixmaps - 1) + 0.5f));
    return std::clamp (i, int32 (0), subPixmaps - 1);
}

void CMovieBitmap::draw (CDrawContext* context)
{
    if (auto* b = getDrawBackground())
    {
        // A frame height of zero or less falls back to the view's height; frame i is read from
        // offset.y + i * h.
        const CCoord h = heightOfOneImage > 0 ? heightOfOneImage : getViewSize().getHeight();
        context->drawBitmap (*b, getViewSize(), CPoint (offset.x, offset.y + getFrameIndex() * h));
    }
    // Marking the control clean records the drawn value for isDirty.
    setDirty (false);
}

} // namespace VSTGUI
