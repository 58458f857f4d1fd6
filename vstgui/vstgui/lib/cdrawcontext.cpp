// Drawing over a cairo context: every coordinate is in view units, scaled to pixels once here.
#include "cdrawcontext.h"
#include "cbitmap.h"
#include "platform/platformdrawing.h"
#include "platform/platformfonts.h"

#include <cairo.h>
#include <cmath>

namespace VSTGUI
{

namespace
{
// Turns the stored opaque handle back into the cairo context that every call here needs.
cairo_t* C (void* p)
{
    return static_cast<cairo_t*> (p);
}

// The starting clip is large enough that the first setClipRect intersection leaves the requested
// rectangle unchanged.
constexpr CRect kUnbounded{-1e7, -1e7, 1e7, 1e7};
} // namespace

// The cairo_save here pairs with the destructor's cairo_restore. Scaling once makes every later
// coordinate a view unit: at scale 2, a 10-unit line covers 20 pixels.
CDrawContext::CDrawContext (void* nativeContext, double scale)
    : cr (nativeContext), scaleFactor (scale)
{
    state.clip = kUnbounded;
    state.font = kNormalFont();
    cairo_save (C (cr));
    cairo_scale (C (cr), scaleFactor, scaleFactor);
    applyPlatformTextOptions (C (cr));
}

// Unwinds any saves left open first, so that the final restore pops the level pushed by the
// constructor and not a later one.
CDrawContext::~CDrawContext()
{
    while (!stack.empty())
        restoreGlobalState();
    cairo_restore (C (cr));
}

void CDrawContext::saveGlobalState()
{
    cairo_save (C (cr));
    stack.push_back (state);
}

void CDrawContext::restoreGlobalState()
{
    // An unpaired restore is ignored, so the constructor's own save can never be popped here.
    if (stack.empty())
        return;
    cairo_restore (C (cr));
    state = stack.back();
    stack.pop_back();
}

void CDrawContext::translate (const CPoint& offset)
{
    // The cairo transform and the recorded offset move together, so state.offset always holds the
    // total translation that setClipRect needs.
    cairo_translate (C (cr), offset.x, offset.y);
    state.offset.offset (offset);
}

void CDrawContext::setClipRect (const CRect& rect)
{
    // Cairo clips with the local rectangle through its transform, while state.clip keeps the same
    // area in global coordinates. For example, offset (20,10) and rect (0,0,30,30) give
    // (20,10,50,40), which is then bounded by the previous clip.
    CRect global = rect;
    global.offset (state.offset);
    global.bound (state.clip);
    state.clip = global;
    cairo_rectangle (C (cr), rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip (C (cr));
}

void CDrawContext::setGlobalAlpha (float alpha)
{
    // The value is only stored here; it takes effect through the multiplications in setSourceColor
    // and drawBitmap.
    state.alpha = std::clamp (alpha, 0.f, 1.f);
}

void CDrawContext::setSourceColor (const CColor& c)
{
    // Channels are scaled to cairo's 0..1 range, and alpha is multiplied by the global alpha:
    // colour alpha 255 at global alpha 0.5 gives 0.5.
    cairo_set_source_rgba (C (cr), c.red / 255., c.green / 255., c.blue / 255.,
                           c.alpha / 255. * state.alpha);
}

void CDrawContext::drawRect (const CRect& rect, CDrawStyle style)
{
    // kDrawStroked skips the fill, and every other style fills first so the frame is painted over
    // the fill.
    if (style != kDrawStroked)
    {
        setSourceColor (state.fillColor);
        cairo_rectangle (C (cr), rect.left, rect.top, rect.getWidth(), rect.getHeight());
        cairo_fill (C (cr));
    }
    // A line width of zero or less skips the frame entirely.
    if (style != kDrawFilled && state.lineWidth > 0)
    {
        // The stroke path is inset by half the line width so the ink stays inside rect: width 2 on
        // (0,0,10,10) strokes an 8x8 path from (1,1), and its ink covers 0..10.
        const CCoord h = state.lineWidth / 2;
        setSourceColor (state.frameColor);
        cairo_set_line_width (C (cr), state.lineWidth);
        cairo_rectangle (C (cr), rect.left + h, rect.top + h, rect.getWidth() - 2 * h,
                         rect.getHeight() - 2 * h);
        cairo_stroke (C (cr));
    }
}

void CDrawContext::drawRoundRect (const CRect& rect, CCoord radius, CDrawStyle style)
{
    auto path = [&] (CCoord inset)
    {
        const CCoord l = rect.left + inset, t = rect.top + inset;
        const CCoord r = rect.right - inset, b = rect.bottom - inset;
        // The radius is clamped to half the shorter side and never below zero: radius 10 on a
        // 12x30 rect becomes 6, so the corner arcs never overlap.
        const CCoord rad = std::max<CCoord> (0, std::min ({radius, (r - l) / 2, (b - t) / 2}));
        // A new sub-path stops the first arc from being joined by a line to any earlier current
        // point.
        cairo_new_sub_path (C (cr));
        cairo_arc (C (cr), r - rad, t + rad, rad, -M_PI / 2, 0);
        cairo_arc (C (cr), r - rad, b - rad, rad, 0, M_PI / 2);
        cairo_arc (C (cr), l + rad, b - rad, rad, M_PI / 2, M_PI);
        cairo_arc (C (cr), l + rad, t + rad, rad, M_PI, 3 * M_PI / 2);
        cairo_close_path (C (cr));
    };
    if (style != kDrawStroked)
    {
        setSourceColor (state.fillColor);
        path (0);
        cairo_fill (C (cr));
    }
    if (style != kDrawFilled && state.lineWidth > 0)
    {
        setSourceColor (state.frameColor);
        cairo_set_line_width (C (cr), state.lineWidth);
        // The same half-width inset as drawRect keeps the rounded frame inside rect.
        path (state.lineWidth / 2);
        cairo_stroke (C (cr));
    }
}

void CDrawContext::drawLine (const CPoint& from, const CPoint& to)
{
    // A line always uses the frame colour and the current line width, centred on the segment.
    setSourceColor (state.frameColor);
    cairo_set_line_width (C (cr), state.lineWidth);
    cairo_move_to (C (cr), from.x, from.y);
    cairo_line_to (C (cr), to.x, to.y);
    cairo_stroke (C (cr));
}

void CDrawContext::drawBitmap (const CBitmap& bitmap, const CRect& dest, const CPoint& offset,
                               float alpha)
{
    // Picks the bitmap variant for this context's scale; with none, or an empty dest, nothing is
    // drawn.
    const PlatformBitmap* pb = bitmap.getBestPlatformBitmapForScaleFactor (scaleFactor);
    if (!pb || dest.isEmpty())
        return;
    auto* surface = static_cast<cairo_surface_t*> (pb->getNativeSurface());
    const double s = pb->getScaleFactor();
    // The save/restore keeps this clip and transform from outliving the call.
    cairo_save (C (cr));
    cairo_rectangle (C (cr), dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip (C (cr));
    // This places bitmap point offset at dest's top-left, and 1/s turns the variant's pixels into
    // view units: a 2x variant 200 pixels high covers 100 units.
    cairo_translate (C (cr), dest.left - offset.x, dest.top - offset.y);
    cairo_scale (C (cr), 1. / s, 1. / s);
    cairo_set_source_surface (C (cr), surface, 0, 0);
    // At a matching scale the pixels are copied one to one; otherwise they are filtered.
    cairo_pattern_set_filter (cairo_get_source (C (cr)), std::abs (s - scaleFactor) < 1e-9
                                                             ? CAIRO_FILTER_NEAREST
                                                             : CAIRO_FILTER_GOOD);
    // The per-call alpha is clamped and then multiplied by the global alpha.
    cairo_paint_with_alpha (C (cr), std::clamp (alpha, 0.f, 1.f) * state.alpha);
    cairo_restore (C (cr));
}

void CDrawContext::applyFont()
{
    // A null font falls back to the normal stock font. Italic and bold style bits select cairo's
    // slant and weight, and the size is in view units because the context is already scaled.
    const CFontRef f = state.font ? state.font : kNormalFont();
    cairo_select_font_face (C (cr), platformFontFamily (f->getName()).c_str(),
                            (f->getStyle() & CFontDesc::kItalicFace) ? CAIRO_FONT_SLANT_ITALIC
                                                                     : CAIRO_FONT_SLANT_NORMAL,
                            (f->getStyle() & CFontDesc::kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD
                                                                   : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size (C (cr), f->getSize());
}

// Returns the advance, not the ink extents, so trailing spaces count. It applies the font itself
// and can be called before any drawing.
CCoord CDrawContext::getStringWidth (const std::string& text)
{
    applyFont();
    cairo_text_extents_t e;
    cairo_text_extents (C (cr), text.c_str(), &e);
    return e.x_advance;
}

void CDrawContext::drawString (const std::string& text, const CRect& rect, CHoriTxtAlign align)
{
    if (text.empty())
        return;
    applyFont();
    cairo_font_extents_t fe;
    cairo_font_extents (C (cr), &fe);
    const CCoord w = getStringWidth (text);
    CCoord x = rect.left;
    // With rect width 100 and text width 40, centred x is left+30 and right-aligned x is right-40;
    // text wider than rect overflows on both sides when centred.
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - w) / 2;
    else if (align == kRightText)
        x = rect.right - w;
    // Centres the ascent-to-descent box vertically: height 20, ascent 10 and descent 3 give a
    // baseline at top+13.5, which is then rounded.
    const CCoord y = rect.top + (rect.getHeight() + fe.ascent - fe.descent) / 2;
    setSourceColor (state.fontColor);
    cairo_move_to (C (cr), std::round (x), std::round (y));
    showPlatformText (C (cr), text.c_str());
}

void releaseDrawingCaches()
{
    cairo_debug_reset_static_data();
    releasePlatformDrawingCaches();
}

} // namespace VSTGUI
