// Fonts through FreeType from fixed files, so the art does not depend on the font configuration.
#include "ArtCanvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Art
{
namespace
{

// This state is shared by the whole process: loadFonts fills it and releaseFonts clears it. Both
// arrays are indexed by the Font enum value.
FT_Library library = nullptr;
std::array<FT_Face, 3> faces{};
std::array<cairo_font_face_t*, 3> fontFaces{};

// The order must match the Font enum (kCaption, kPlain, kTitle), because selectFont indexes
// fontFaces by the enum value.
constexpr std::array<const char*, 3> kFontFiles{
    "DejaVuSansCondensed-Bold.ttf",
    "DejaVuSansCondensed.ttf",
    "DejaVuSans-Bold.ttf",
};

// Uses grey antialiasing and slight hinting. Hint metrics are off, so glyph advances are not
// rounded to whole device pixels.
void selectFont (cairo_t* cr, Font font, double size)
{
    cairo_set_font_face (cr, fontFaces[static_cast<std::size_t> (font)]);
    cairo_set_font_size (cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias (options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options (cr, options);
    cairo_font_options_destroy (options);
}

// Size at which the text fits the width, never above the size asked for.
double fittingSize (cairo_t* cr, const std::string& s, Font font, double size, double width)
{
    // Lowers the size in steps of 0.25 until the advance fits the width; a size of 9.0 that first
    // fits at 8.25 takes three steps. The font stays selected on cr at the returned size, which
    // text relies on.
    for (;;)
    {
        selectFont (cr, font, size);
        cairo_text_extents_t e;
        cairo_text_extents (cr, s.c_str(), &e);
        // The 5.0 floor ends the loop even when the text still does not fit; the text then runs
        // past the box.
        if (e.x_advance <= width || size <= 5.0)
            return size;
        size -= 0.25;
    }
}

void placeText (cairo_t* cr, const std::string& s, double x, double y, double w, double h,
                Align align)
{
    cairo_text_extents_t e;
    cairo_text_extents (cr, s.c_str(), &e);
    cairo_text_extents_t caps;
    // The extents of "H" give the cap height. With y 0, h 20 and a cap height of 7, the baseline
    // falls at 13.5, which centres the capitals.
    cairo_text_extents (cr, "H", &caps);
    double left = x;
    if (align == Align::kCenter)
        left = x + (w - e.x_advance) / 2.0;
    else if (align == Align::kRight)
        left = x + w - e.x_advance;
    const double baseline = y + (h + caps.height) / 2.0;
    cairo_move_to (cr, left, baseline);
    cairo_show_text (cr, s.c_str());
}

} // namespace

bool loadFonts (const std::string& fontDir)
{
    // If a face fails to load, the ones loaded before it are kept. releaseFonts frees whatever was
    // set, since it skips null entries.
    if (FT_Init_FreeType (&library) != 0)
        return false;
    for (std::size_t i = 0; i < kFontFiles.size(); ++i)
    {
        const std::string path = fontDir + "/" + kFontFiles[i];
        if (FT_New_Face (library, path.c_str(), 0, &faces[i]) != 0)
            return false;
        fontFaces[i] = cairo_ft_font_face_create_for_ft_face (faces[i], 0);
    }
    return true;
}

void releaseFonts()
{
    // The order matters: cairo faces go first, then cairo's static caches are reset, then the
    // FreeType faces are freed, then the library.
    for (auto& f : fontFaces)
        if (f)
            cairo_font_face_destroy (std::exchange (f, nullptr));
    // Cairo's caches hold the faces until they are reset; only then may FreeType let them go.
    cairo_debug_reset_static_data();
    for (auto& f : faces)
        if (f)
            FT_Done_Face (std::exchange (f, nullptr));
    if (library)
        FT_Done_FreeType (std::exchange (library, nullptr));
}

void setColour (cairo_t* cr, Rgb c)
{
    cairo_set_source_rgba (cr, c.r, c.g, c.b, c.a);
}

void roundRect (cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is clamped to half the smaller side: r 6 on a box 10 high becomes 5, so the
    // corner arcs meet without overlapping.
    r = std::min ({r, w / 2.0, h / 2.0});
    cairo_new_sub_path (cr);
    // The four corner arcs go clockwise from the top right, and each continues the path from the
    // previous one.
    cairo_arc (cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc (cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc (cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc (cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path (cr);
}

void verticalGradient (cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear (0.0, y0, 0.0, y1);
    cairo_pattern_add_color_stop_rgba (p, 0.0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba (p, 1.0, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source (cr, p);
    // cr holds its own reference to the pattern, so it is released here while it stays the source.
    cairo_pattern_destroy (p);
}

void engravedLine (cairo_t* cr, double x0, double y0, double x1, double y1)
{
    // Lines are treated as vertical only when the x values are equal; any other line gets its
    // light partner one pixel below instead of to the right.
    const bool vertical = x0 == x1;
    cairo_set_line_width (cr, 1.0);
    cairo_set_line_cap (cr, CAIRO_LINE_CAP_BUTT);
    setColour (cr, Palette::kRuleDark);
    // Adding 0.5 centres the one-pixel line on a row or column of pixels, so it stays crisp rather
    // than blurred across two.
    cairo_move_to (cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to (cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke (cr);
    setColour (cr, Palette::kRuleLight);
    const double dx = vertical ? 1.0 : 0.0;
    const double dy = vertical ? 0.0 : 1.0;
    cairo_move_to (cr, x0 + 0.5 + dx, y0 + 0.5 + dy);
    cairo_line_to (cr, x1 + 0.5 + dx, y1 + 0.5 + dy);
    cairo_stroke (cr);
}

void led (cairo_t* cr, double cx, double cy, double r, Rgb colour, bool lit)
{
    if (lit)
    {
        // The glow reaches 2.4 times the radius and fades from 45% opacity to nothing.
        cairo_pattern_t* glow = cairo_pattern_create_radial (cx, cy, 0.0, cx, cy, r * 2.4);
        cairo_pattern_add_color_stop_rgba (glow, 0.0, colour.r, colour.g, colour.b, 0.45);
        cairo_pattern_add_color_stop_rgba (glow, 1.0, colour.r, colour.g, colour.b, 0.0);
        cairo_set_source (cr, glow);
        cairo_arc (cr, cx, cy, r * 2.4, 0.0, 2.0 * M_PI);
        cairo_fill (cr);
        cairo_pattern_destroy (glow);
    }
    cairo_arc (cr, cx, cy, r, 0.0, 2.0 * M_PI);
    cairo_pattern_t* body =
        cairo_pattern_create_radial (cx - r * 0.35, cy - r * 0.35, 0.0, cx, cy, r);
    if (lit)
    {
        cairo_pattern_add_color_stop_rgb (body, 0.0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb (body, 0.45, colour.r, colour.g, colour.b);
        cairo_pattern_add_color_stop_rgb (body, 1.0, colour.r * 0.7, colour.g * 0.7,
                                          colour.b * 0.7);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb (body, 0.0, 0.36, 0.38, 0.41);
        cairo_pattern_add_color_stop_rgb (body, 1.0, 0.13, 0.14, 0.16);
    }
    cairo_set_source (cr, body);
    // The path is preserved so the dark rim is stroked along the same circle.
    cairo_fill_preserve (cr);
    cairo_pattern_destroy (body);
    cairo_set_line_width (cr, 0.75);
    setColour (cr, hex (0x0b0c0e, 0.9));
    cairo_stroke (cr);
}

void text (cairo_t* cr, const std::string& s, double x, double y, double w, double h, Font font,
           double size, Rgb colour, Align align)
{
    // The returned size is not needed: the call itself leaves the fitted size selected on cr.
    fittingSize (cr, s, font, size, w);
    setColour (cr, colour);
    placeText (cr, s, x, y, w, h, align);
}

void textUp (cairo_t* cr, const std::string& s, double x, double y, double w, double h, Font font,
             double size, Rgb colour)
{
    cairo_save (cr);
    // Moves the origin to the box's bottom left and turns it a quarter turn, so h becomes the
    // text's width and w its height.
    cairo_translate (cr, x, y + h);
    cairo_rotate (cr, -M_PI / 2.0);
    text (cr, s, 0.0, 0.0, h, w, font, size, colour);
    cairo_restore (cr);
}

} // namespace Art
