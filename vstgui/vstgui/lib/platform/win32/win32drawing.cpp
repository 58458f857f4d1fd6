// Drawing on Windows: cairo's Windows font backend takes the system's smoothing setting and
// hinted metrics by default, which at 100 % gives aliased glyphs with uneven spacing. Grey
// antialiasing and unhinted metrics draw text as smooth and as evenly spaced as on Linux.
#include "../platformdrawing.h"

#include <cairo.h>

namespace VSTGUI
{

void applyPlatformTextOptions (cairo_t* cr)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias (options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options (cr, options);
    cairo_font_options_destroy (options);
}

void showPlatformText (cairo_t* cr, const char* utf8)
{
    // As outlines filled by cairo itself: GDI's own antialiased glyphs have few grey levels.
    cairo_text_path (cr, utf8);
    cairo_fill (cr);
}

void releasePlatformDrawingCaches() {}

} // namespace VSTGUI
