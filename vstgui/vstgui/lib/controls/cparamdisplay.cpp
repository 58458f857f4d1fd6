// Drawing of value displays and labels.
#include "cparamdisplay.h"
#include "../cdrawcontext.h"
#include "../numbertext.h"

namespace VSTGUI
{

// Passes no listener and tag -1 to CControl, starts with the normal font, and keeps the style bits
// exactly as given.
CParamDisplay::CParamDisplay (const CRect& size, CBitmapRef background, int32 s)
    : CControl (size, nullptr, -1, std::move (background)), font (kNormalFont()), style (s)
{
}

std::string CParamDisplay::formatValue (float v)
{
    // When the function returns false, whatever it wrote into s is dropped and the precision path
    // is used instead.
    std::string s;
    if (valueToString && valueToString (v, s, this))
        return s;
    // With the default precision of 2, the value 0.5 goes to formatFixed as (0.5, 2).
    return formatFixed (static_cast<double> (v), static_cast<int> (precision));
}

void CParamDisplay::drawBack (CDrawContext* context)
{
    const CRect& r = getViewSize();
    // A background bitmap wins over the fill colour, so transparency only matters when there is no
    // bitmap.
    if (auto* b = getDrawBackground())
        context->drawBitmap (*b, r);
    else if (!getTransparency())
    {
        context->setFillColor (backColor);
        if (style & kRoundRectStyle)
            context->drawRoundRect (r, roundRectRadius, kDrawFilled);
        else
            context->drawRect (r, kDrawFilled);
    }
    // The frame is drawn over either background; kNoFrame or a width of 0 leaves it out.
    if (!(style & kNoFrame) && frameWidth > 0)
    {
        context->setFrameColor (frameColor);
        context->setLineWidth (frameWidth);
        if (style & kRoundRectStyle)
            context->drawRoundRect (r, roundRectRadius, kDrawStroked);
        else
            context->drawRect (r, kDrawStroked);
    }
}

void CParamDisplay::drawText (CDrawContext* context, const std::string& text)
{
    // Only the text is skipped here; the caller still draws the background and frame.
    if (style & kNoTextStyle)
        return;
    context->setFont (font);
    CRect r = getViewSize();
    // The shadow is drawn first so that the real text paints over it; the default offset of (1, 1)
    // puts it one pixel right and down.
    if (style & kShadowText)
    {
        CRect sr = r;
        sr.offset (shadowOffset);
        context->setFontColor (shadowColor);
        context->drawString (text, sr, horiAlign);
    }
    context->setFontColor (fontColor);
    context->drawString (text, r, horiAlign);
}

void CParamDisplay::draw (CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack (context);
        drawText (context, formatValue (getValue()));
    }
    // The dirty flag is cleared even under kNoDrawStyle, so a hidden display is not redrawn again
    // and again.
    setDirty (false);
}

CTextLabel::CTextLabel (const CRect& size, const std::string& t, CBitmapRef background, int32 s)
    : CParamDisplay (size, std::move (background), s), text (t)
{
}

void CTextLabel::setText (const std::string& t)
{
    // Setting the same text again returns before invalid(), so it causes no redraw.
    if (t == text)
        return;
    text = t;
    invalid();
}

void CTextLabel::draw (CDrawContext* context)
{
    // Same steps as CParamDisplay::draw, but it draws the stored text rather than the formatted
    // value.
    if (!(style & kNoDrawStyle))
    {
        drawBack (context);
        drawText (context, text);
    }
    setDirty (false);
}

} // namespace VSTGUI
