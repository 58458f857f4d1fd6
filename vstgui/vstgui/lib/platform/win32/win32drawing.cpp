// Drawing on Windows: cairo's Windows font backend takes the system's smoothing setting by
// default, which at 100 % gives aliased glyphs with uneven spacing. Text is drawn as on Linux,
// where fontconfig asks for grey antialiasing and slight hinting on whole-pixel advances: the same
// options here, with the hinted outlines filled by cairo itself.
#include "../platformdrawing.h"

#include <cairo.h>

namespace VSTGUI
{

void applyPlatformTextOptions (cairo_t* cr)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias (options, CAIRO_ANTIALIAS_GRAY);
    // Whole-pixel advances and hinted outlines put stems on the pixel grid as FreeType does;
    // unhinted they straddle pixels and look blurred beside the Linux text.
    cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options (cr, options);
    cairo_font_options_destroy (options);
}

void showPlatformText (cairo_t* cr, const char* utf8)
{
    // As outlines filled by cairo itself: GDI's own antialiased glyphs have few grey levels, and
    // cairo_show_text draws them whatever the options say.
    cairo_text_path (cr, utf8);
    cairo_fill (cr);
}

void releasePlatformDrawingCaches() {}

} // namespace VSTGUI
