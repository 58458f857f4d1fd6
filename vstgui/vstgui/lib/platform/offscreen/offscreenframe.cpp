// Headless drawing and input for tests and the render command.
#include "offscreenframe.h"
#include "../../cdrawcontext.h"

#include <cairo.h>
#include <cmath>

namespace VSTGUI
{

OffscreenFrame::OffscreenFrame (CFrame* f, double s) : frame (f), scale (s)
{
    // Device pixels are rounded up, so 100.3 points at scale 2 (200.6) give 201 pixels; the size
    // is fixed here and never follows later frame resizes.
    width = static_cast<int32> (std::ceil (frame->getViewSize().getWidth() * scale));
    height = static_cast<int32> (std::ceil (frame->getViewSize().getHeight() * scale));
    frame->open (this);
}

OffscreenFrame::~OffscreenFrame()
{
    // Closes the frame only while it still uses this backend.
    if (frame && frame->getPlatformFrame() == this)
        frame->close();
    if (surface)
        cairo_surface_destroy (static_cast<cairo_surface_t*> (surface));
}

void OffscreenFrame::invalidRect (const CRect& rect)
{
    dirty.unite (rect);
}

void OffscreenFrame::advance (uint32 ms)
{
    // From 1000 with ms 40, ticks go 1016, 1032, 1040: three idle calls, the last step shorter; ms
    // 0 runs no idle.
    const uint64_t end = ticks + ms;
    while (ticks < end)
    {
        ticks = std::min<uint64_t> (end, ticks + kIdleStepMs);
        frame->idle();
    }
}

bool OffscreenFrame::render()
{
    if (width <= 0 || height <= 0)
        return false;
    // The surface is made on the first render and reused afterwards.
    if (!surface)
        surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
    auto* s = static_cast<cairo_surface_t*> (surface);
    if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_t* cr = cairo_create (s);
    // Clears everything to transparent so nothing of the previous render shows through, then draws
    // over it.
    cairo_set_operator (cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint (cr);
    cairo_set_operator (cr, CAIRO_OPERATOR_OVER);
    {
        // The draw context's scope ends before the cairo context is destroyed.
        CDrawContext context (cr, scale);
        frame->platformDrawRect (&context, CRect (0, 0, frame->getViewSize().getWidth(),
                                                  frame->getViewSize().getHeight()));
    }
    cairo_destroy (cr);
    // Flushing makes the drawn pixels visible to getPixel and writePNG.
    cairo_surface_flush (s);
    dirty = {};
    return true;
}

uint32 OffscreenFrame::getPixel (int32 x, int32 y) const
{
    auto* s = static_cast<cairo_surface_t*> (surface);
    // Before the first render there is no surface, so every pixel reads as 0.
    if (!s || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const unsigned char* data = cairo_image_surface_get_data (s);
    const int stride = cairo_image_surface_get_stride (s);
    // Rows are stride bytes apart, which may be more than width times 4.
    return *reinterpret_cast<const uint32*> (data + y * stride + x * 4);
}

bool OffscreenFrame::writePNG (const std::string& path) const
{
    auto* s = static_cast<cairo_surface_t*> (surface);
    return s && cairo_surface_write_to_png (s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void OffscreenFrame::click (const CPoint& where, int32 buttons)
{
    frame->platformOnMouseMoved (where, 0);
    frame->platformOnMouseDown (where, buttons);
    // The release drops the double-click flag that the press may carry.
    frame->platformOnMouseUp (where, buttons & ~kDoubleClick);
}

void OffscreenFrame::drag (const CPoint& from, const CPoint& to, int32 steps, int32 buttons)
{
    frame->platformOnMouseMoved (from, 0);
    frame->platformOnMouseDown (from, buttons);
    for (int32 i = 1; i <= steps; ++i)
    {
        // t runs from 1/steps to 1, so the last move lands exactly on to; steps of 0 or less sends
        // no moves.
        const double t = double (i) / steps;
        frame->platformOnMouseMoved (
            CPoint (from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), buttons);
    }
    frame->platformOnMouseUp (to, buttons);
}

bool OffscreenFrame::wheel (const CPoint& where, double deltaX, double deltaY, Modifiers modifiers)
{
    MouseWheelEvent e;
    e.mousePosition = where;
    e.deltaX = deltaX;
    e.deltaY = deltaY;
    e.modifiers = modifiers;
    return frame->platformOnMouseWheel (e);
}

void OffscreenFrame::hover (const CPoint& where)
{
    frame->platformOnMouseMoved (where, 0);
}

} // namespace VSTGUI
