// The editor's panel with every caption and unit, the duck-mode labels cut from it, the about
// badge and the splash screen.
//
// The duck labels lie over the panel where a caption changes its meaning in duck mode; each is
// the same panel, painted at its place, with the duck-mode words.
#include "ArtCanvas.h"
#include "ArtPainters.h"
#include "ArtPlaces.h"

#include <cmath>

namespace Art
{
namespace
{

using namespace Palette;

// Picks the font, size and colour in drawCaption; kCaption is the default there, and the other two
// switch to the dim colour at a smaller size.
enum class Style
{
    kCaption, // a control's name
    kSmall,   // a group's name, or beside a meter
    kUnit,    // the unit of a value field
};

struct Caption
{
    // Given in panel pixels; duckLabel tests it for containment against a label's place, so it
    // decides which labels repaint this caption.
    Place at;
    const char* text;
    // A caption inside a duck label's place with no duck text is still repainted there with its
    // normal words, so it is not lost under the label.
    const char* duckText; // nullptr: the same in duck mode
    Style style;
    // Only used for captions that are not upright; textUp gets no alignment.
    Align align;
    bool upright; // read from bottom to top
};

// clang-format off
constexpr Caption kCaptions[] = {
    // x      y     w    h   text               duck text       style            align          upright
    {{526,    5,   26,   9}, "IN",              nullptr,        Style::kSmall,   Align::kRight, false},
    {{526,   14,   26,   9}, "OUT",             nullptr,        Style::kSmall,   Align::kRight, false},
    {{ 16,   38,   88,  20}, "OUTPUT GAIN",     nullptr,        Style::kCaption, Align::kRight, false},
    {{269,   38,   24,  20}, "dB",              nullptr,        Style::kUnit,    Align::kLeft,  false},
    {{326,   33,  152,  10}, "THRESHOLDS",      nullptr,        Style::kSmall,   Align::kCenter,false},
    {{335,   44,   50,  12}, "ATTACK",          nullptr,        Style::kCaption, Align::kCenter,false},
    {{415,   44,   50,  12}, "RELEASE",         nullptr,        Style::kCaption, Align::kCenter,false},
    {kDuckLabel3,            "OPEN",            "CLOSE",        Style::kSmall,   Align::kCenter,true},
    {kDuckLabel4,            "CLOSE",           "OPEN",         Style::kSmall,   Align::kCenter,true},
    {{398,  342,   17,  16}, "dB",              nullptr,        Style::kUnit,    Align::kLeft,  false},
    {{478,  342,   17,  16}, "dB",              nullptr,        Style::kUnit,    Align::kLeft,  false},
    {{485,   37,   58,  16}, "ATTACK",          "RELEASE",      Style::kCaption, Align::kCenter,false},
    {{565,   37,   58,  16}, "RELEASE",         "ATTACK",       Style::kCaption, Align::kCenter,false},
    {{486,  129,  158,  12}, "ENVELOPE SHAPE",  nullptr,        Style::kSmall,   Align::kCenter,false},
    {kDuckLabel1,            "HOLD OPEN",       "HOLD CLOSED",  Style::kCaption, Align::kCenter,false},
    {{ 16,  340,   80,  20}, "SIDE-CHAIN",      nullptr,        Style::kCaption, Align::kRight, false},
    {{655,   44,   50,  12}, "RANGE",           nullptr,        Style::kCaption, Align::kCenter,false},
    {{738,   44,   54,  12}, "GATE",            nullptr,        Style::kCaption, Align::kCenter,false},
    {{718,  342,   17,  16}, "dB",              nullptr,        Style::kUnit,    Align::kLeft,  false},
    {{ 15,  390,   48,  16}, "SCROLL",          nullptr,        Style::kCaption, Align::kCenter,false},
    {{ 95,  390,   60,  16}, "TRIGGER",         nullptr,        Style::kCaption, Align::kCenter,false},
    {{175,  390,   60,  16}, "LO-CUT",          nullptr,        Style::kCaption, Align::kCenter,false},
    {{255,  390,   60,  16}, "HI-CUT",          nullptr,        Style::kCaption, Align::kCenter,false},
    {{347,  390,   56,  16}, "LOOKAHEAD",       nullptr,        Style::kCaption, Align::kCenter,false},
    {{406,  390,   58,  16}, "DELAY ATT",       "DELAY REL",    Style::kCaption, Align::kCenter,false},
    {{487,  390,   62,  16}, "FORCE REL",       "FORCE ATT",    Style::kCaption, Align::kCenter,false},
    {{571,  390,   54,  16}, "HOLD CLSD",       "HOLD OPEN",    Style::kCaption, Align::kCenter,false},
    {{655,  390,   60,  16}, "BEAT SKIP",       nullptr,        Style::kCaption, Align::kCenter,false},
    {{735,  390,   60,  16}, "PATTERN",         nullptr,        Style::kCaption, Align::kCenter,false},
    {{110,  445,   30,  10}, "dB",              nullptr,        Style::kUnit,    Align::kCenter,false},
    {{185,  445,   40,  10}, "Hz",              nullptr,        Style::kUnit,    Align::kCenter,false},
    {{265,  445,   40,  10}, "Hz",              nullptr,        Style::kUnit,    Align::kCenter,false},
    {{670,  445,   30,  10}, "%",               nullptr,        Style::kUnit,    Align::kCenter,false},
};
// clang-format on

void drawCaption (cairo_t* cr, const Caption& c, const char* s)
{
    // Start from the kCaption style, so its case needs no changes.
    Font font = Font::kCaption;
    double size = 9.0;
    Rgb colour = kCaption;
    switch (c.style)
    {
    case Style::kCaption:
        break;
    case Style::kSmall:
        size = 7.5;
        colour = kCaptionDim;
        break;
    case Style::kUnit:
        font = Font::kPlain;
        size = 8.5;
        colour = kCaptionDim;
        break;
    }
    const Place& p = c.at;
    // Upright text goes through textUp, which takes no alignment, so align is ignored for these
    // captions.
    if (c.upright)
        textUp (cr, s, p.x, p.y, p.w, p.h, font, size, colour);
    else
        text (cr, s, p.x, p.y, p.w, p.h, font, size, colour, c.align);
}

// Everything of the panel but its words.
void panel (cairo_t* cr)
{
    // Covers the full 810 by 480 panel; the later bands and lines are painted over it, so this
    // fill must come first.
    cairo_rectangle (cr, 0, 0, 810, 480);
    verticalGradient (cr, 0, 480, kPanelTop, kPanelBottom);
    cairo_fill (cr);

    // Dark strip along the top, 31 high, closed by an engraved line at its bottom edge; the
    // wordmark sits in it.
    cairo_rectangle (cr, 0, 0, 810, 31);
    verticalGradient (cr, 0, 31, hex (0x1f2226), hex (0x1a1c20));
    cairo_fill (cr);
    engravedLine (cr, 0, 31, 809, 31);

    // Lower band from y 377 to the bottom, 103 high; its engraved line sits one pixel above, at
    // 376.
    cairo_rectangle (cr, 0, 377, 810, 103);
    verticalGradient (cr, 377, 480, kBandTop, kBandBottom);
    cairo_fill (cr);
    engravedLine (cr, 0, 376, 809, 376);

    // Engraved dividers between the control groups; the horizontal one at y 236 splits the column
    // between the two vertical lines at 482 and 648.
    engravedLine (cr, 322, 38, 322, 368);
    engravedLine (cr, 482, 38, 482, 334);
    engravedLine (cr, 648, 38, 648, 368);
    engravedLine (cr, 488, 236, 644, 236);
    engravedLine (cr, 322, 384, 322, 472);
    engravedLine (cr, 728, 384, 728, 472);
}

// Title, its number in teal and a small tag in a row inside the top strip, each at fixed
// coordinates.
void wordmark (cairo_t* cr)
{
    text (cr, "KLARVINE", 14, 6, 80, 19, Font::kTitle, 13.0, kTitle, Align::kLeft);
    text (cr, "2", 91, 6, 12, 19, Font::kTitle, 13.0, kTeal, Align::kLeft);
    text (cr, "DEMO", 105, 9, 30, 13, Font::kCaption, 7.5, kCaptionDim, Align::kLeft);
}

bool inside (const Place& c, const Place& p)
{
    // Inclusive containment of c in p. For example, label 2 at (405,390,320,16) holds
    // (406,390,58,16) because 406 ≥ 405 and 464 ≤ 725, but not (735,390,60,16) because 795 > 725.
    // A caption whose place equals the label's, as with label 3, counts as inside.
    return c.x >= p.x && c.y >= p.y && c.x + c.w <= p.x + p.w && c.y + c.h <= p.y + p.h;
}

// The panel at the label's place with the duck-mode words of the captions inside it.
void duckLabel (cairo_t* cr, const Place& p)
{
    // Save and restore keep the translation from leaking into whatever the caller paints next.
    cairo_save (cr);
    // Shifts the panel so the label's top-left lands on the frame's origin; for label 3 at
    // (375,60), panel point (375,60) is drawn at (0,0) and the rest is clipped by the frame.
    cairo_translate (cr, -p.x, -p.y);
    panel (cr);
    // Every caption is tested, so one label can carry several. Label 2 repaints DELAY, FORCE and
    // HOLD with their duck words and BEAT SKIP unchanged, and label 5 swaps ATTACK and RELEASE.
    for (const auto& c : kCaptions)
        if (inside (c.at, p))
            drawCaption (cr, c, c.duckText ? c.duckText : c.text);
    cairo_restore (cr);
}

} // namespace

// Ignores the frame and paints the whole 810 by 480 panel in normal mode; the duck labels are laid
// over it to switch modes.
void paintBackground (cairo_t* cr, const Frame&)
{
    panel (cr);
    wordmark (cr);
    // Captions come after the panel and wordmark so they are drawn on top; each uses its normal
    // text, never duckText.
    for (const auto& c : kCaptions)
        drawCaption (cr, c, c.text);
}

void paintDuckLabel1 (cairo_t* cr, const Frame&)
{
    // Each of these paints the panel cut out at its own kDuckLabel place; see duckLabel.
    duckLabel (cr, kDuckLabel1);
}
void paintDuckLabel2 (cairo_t* cr, const Frame&)
{
    duckLabel (cr, kDuckLabel2);
}
void paintDuckLabel3 (cairo_t* cr, const Frame&)
{
    duckLabel (cr, kDuckLabel3);
}
void paintDuckLabel4 (cairo_t* cr, const Frame&)
{
    duckLabel (cr, kDuckLabel4);
}
void paintDuckLabel5 (cairo_t* cr, const Frame&)
{
    duckLabel (cr, kDuckLabel5);
}

void paintAbout (cairo_t* cr, const Frame& f)
{
    // The half-pixel inset and the width less one put the 1-pixel border on pixel centres, so it
    // stays crisp and inside the frame.
    roundRect (cr, 0.5, 0.5, f.width - 1.0, f.height - 1.0, 9.5);
    setColour (cr, hex (0x262a2f));
    // fill_preserve keeps the rounded path so the same outline can then be stroked.
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0x4f5761));
    cairo_stroke (cr);
    // An "i" in a ring.
    cairo_arc (cr, 11.5, 10.0, 5.5, 0.0, 2.0 * M_PI);
    cairo_set_line_width (cr, 1.2);
    setColour (cr, kTeal);
    cairo_stroke (cr);
    cairo_arc (cr, 11.5, 7.4, 0.9, 0.0, 2.0 * M_PI);
    cairo_fill (cr);
    cairo_rectangle (cr, 10.8, 9.0, 1.4, 4.4);
    cairo_fill (cr);
    // Starts at x 20 to clear the icon, and the width of f.width less 26 also keeps a margin on
    // the right; no alignment is passed, so text's default applies.
    text (cr, "ABOUT", 20, 0, f.width - 26, f.height, Font::kCaption, 9.0, kCaption);
}

void paintSplash (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0, 0, f.width, f.height);
    // Fixed coordinates, not the frame's: both centres sit at x 405, half of 810, and the lighter
    // centre is placed above the middle.
    cairo_pattern_t* back = cairo_pattern_create_radial (405, 200, 40, 405, 240, 520);
    cairo_pattern_add_color_stop_rgb (back, 0.0, 0.17, 0.19, 0.22);
    cairo_pattern_add_color_stop_rgb (back, 1.0, 0.05, 0.06, 0.07);
    cairo_set_source (cr, back);
    cairo_fill (cr);
    // cairo_set_source takes its own reference, so the pattern can be destroyed once the fill is
    // done.
    cairo_pattern_destroy (back);

    // A gate's gain over time: closed, a rising attack, held open, a falling release, closed.
    const double base = 330.0, top = 200.0;
    cairo_move_to (cr, 60, base);
    cairo_line_to (cr, 250, base);
    cairo_curve_to (cr, 280, base, 285, top, 320, top);
    cairo_line_to (cr, 470, top);
    cairo_curve_to (cr, 540, top, 560, base, 620, base);
    cairo_line_to (cr, 750, base);
    // Closes the shape along a 1-pixel strip under the line, so the filled area is the region
    // between the curve and the base.
    cairo_line_to (cr, 750, base + 1);
    cairo_line_to (cr, 60, base + 1);
    cairo_close_path (cr);
    // Vertical gradient from top to base, fading the teal's alpha from 0.28 to 0.02, so the fill
    // is strongest at the open level.
    cairo_pattern_t* fill = cairo_pattern_create_linear (0, top, 0, base);
    cairo_pattern_add_color_stop_rgba (fill, 0.0, kTeal.r, kTeal.g, kTeal.b, 0.28);
    cairo_pattern_add_color_stop_rgba (fill, 1.0, kTeal.r, kTeal.g, kTeal.b, 0.02);
    cairo_set_source (cr, fill);
    cairo_fill (cr);
    cairo_pattern_destroy (fill);
    // The fill used up the path, so the curve is built again without the closing strip; otherwise
    // the stroke would trace the bottom edge too.
    cairo_move_to (cr, 60, base);
    cairo_line_to (cr, 250, base);
    cairo_curve_to (cr, 280, base, 285, top, 320, top);
    cairo_line_to (cr, 470, top);
    cairo_curve_to (cr, 540, top, 560, base, 620, base);
    cairo_line_to (cr, 750, base);
    cairo_set_line_width (cr, 2.5);
    cairo_set_line_join (cr, CAIRO_LINE_JOIN_ROUND);
    setColour (cr, kTeal);
    cairo_stroke (cr);

    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0xffffff, 0.12));
    // The .5 puts the 1-pixel rule on pixel centres, 18.5 below the base.
    cairo_move_to (cr, 60, base + 18.5);
    cairo_line_to (cr, 750, base + 18.5);
    cairo_stroke (cr);

    // The title is right-aligned to end at x 690, and the number starts at 700, leaving a 10-pixel
    // gap between them.
    text (cr, "KLARVINE", 0, 80, 690, 64, Font::kTitle, 54.0, kTitle, Align::kRight);
    text (cr, "2", 700, 80, 60, 64, Font::kTitle, 54.0, kTeal, Align::kLeft);
    text (cr, "STEREO GATE & DUCKER", 0, 140, 760, 24, Font::kCaption, 16.0, kCaption,
          Align::kRight);
    text (cr, "VST 3  \xC2\xB7  Version " KLARVINE_SHOWN_VERSION "  \xC2\xB7  DEMO", 60, 360, 690,
          20, Font::kPlain, 12.0, kCaption, Align::kLeft);
    text (cr, "Brasswick", 60, 384, 690, 20, Font::kCaption, 12.0, kCaptionDim, Align::kLeft);
    text (cr, "VST is a trademark of Steinberg Media Technologies GmbH", 60, 430, 690, 14,
          Font::kPlain, 9.0, kCaptionDim, Align::kLeft);
    // Shares its box with the line above but is right-aligned, so the two sit at opposite ends of
    // the same row.
    text (cr, "Click to close", 60, 430, 690, 14, Font::kPlain, 9.0, kCaptionDim, Align::kRight);
}

} // namespace Art
