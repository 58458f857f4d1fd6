// Meter drawing: whole LEDs only, rounded so equal values light the same pixels.
#include "cvumeter.h"
#include "../cdrawcontext.h"

#include <cmath>

namespace VSTGUI
{

CVuMeter::CVuMeter (const CRect& size, CBitmapRef onBitmap, CBitmapRef off, int32 n, int32 s)
    : CControl (size, nullptr, -1, std::move (onBitmap)), offBitmap (std::move (off)),
      nbLed (n > 0 ? n : 1), style (s)
{
}

void CVuMeter::setValue (float val)
{
    if (!std::isfinite (val))
        return;
    // A rising value shows at once; a falling one by at most the decrease step per update.
    const float current = getValue();
    if (val < current && decreaseValue < 1.f)
        val = std::max (val, current - decreaseValue * getRange());
    CControl::setValue (val);
}

CCoord CVuMeter::getLitLength() const
{
    const CCoord length =
        (style & kHorizontal) ? getViewSize().getWidth() : getViewSize().getHeight();
    const auto leds = static_cast<int64_t> (getValueNormalized() * float (nbLed) + 1e-4f);
    return static_cast<CCoord> (static_cast<int64_t> (double (leds) * length / nbLed + 1e-4));
}

void CVuMeter::draw (CDrawContext* context)
{
    const CRect& r = getViewSize();
    if (offBitmap)
        context->drawBitmap (*offBitmap, r);
    if (auto* on = getDrawBackground())
    {
        const CCoord lit = getLitLength();
        if (style & kHorizontal)
        {
            CRect part (r.left, r.top, r.left + lit, r.bottom);
            context->drawBitmap (*on, part, CPoint (0, 0));
        }
        else
        {
            CRect part (r.left, r.bottom - lit, r.right, r.bottom);
            context->drawBitmap (*on, part, CPoint (0, r.getHeight() - lit));
        }
    }
    setDirty (false);
}

} // namespace VSTGUI
