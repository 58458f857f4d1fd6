// The scope: its back, the history columns and the lines drawn over them.
#include "ArtCanvas.h"
#include "ArtPainters.h"

#include <cmath>

namespace Art
{
namespace
{

using namespace Palette;

// The columns start 2 pixels into the back and are 265 high; 10 steps of 6 dB fill them.
constexpr double kColumnsLeft = 2.0;
// Horizontal extent of the grid lines, measured from kColumnsLeft.
constexpr double kColumnsWidth = 288.0;
// The grid is spaced by this height, not by f.height; lines stop here even if the frame is taller.
constexpr double kColumnsHeight = 265.0;

} // namespace

void paintScopeBack (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    verticalGradient (cr, 0.0, f.height, hex (0x11161b), hex (0x0b0e11));
    cairo_fill (cr);

    cairo_set_line_width (cr, 1.0);
    // Nine inner lines at tenths of the height. For i = 1, 26.5 rounds to 27, giving y = 27.5; for
    // i = 5, 132.5 gives 133.5. Rounding then adding .5 keeps each line on pixel centres.
    for (int i = 1; i < 10; ++i)
    {
        const double y = std::round (i * kColumnsHeight / 10.0) + 0.5;
        // Even lines are the brighter colour, so every second line stands out.
        setColour (cr, i % 2 == 0 ? hex (0x24303a) : hex (0x19222a));
        cairo_move_to (cr, kColumnsLeft, y);
        cairo_line_to (cr, kColumnsLeft + kColumnsWidth, y);
        cairo_stroke (cr);
    }
    setColour (cr, hex (0x19222a));
    // Five inner vertical lines split the width into sixths; for i = 1, x = 2 + 48 + 0.5 = 50.5.
    for (int i = 1; i < 6; ++i)
    {
        const double x = kColumnsLeft + i * kColumnsWidth / 6.0 + 0.5;
        cairo_move_to (cr, x, 0.0);
        cairo_line_to (cr, x, kColumnsHeight);
        cairo_stroke (cr);
    }
    // Outline inset by half a pixel so the 1-pixel stroke lies fully inside the frame.
    cairo_rectangle (cr, 0.5, 0.5, f.width - 1.0, f.height - 1.0);
    setColour (cr, hex (0x363e47));
    cairo_stroke (cr);
}

void paintTimeBar (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    setColour (cr, hex (0xffffff, 0.78));
    cairo_fill (cr);
}

void paintAttackLine (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    setColour (cr, kLine);
    cairo_fill (cr);
}

void paintReleaseLine (cairo_t* cr, const Frame& f)
{
    // Dashes 3 pixels on and 3 off, starting at x 0; all the rectangles are filled at once with
    // one colour.
    for (double x = 0.0; x < f.width; x += 6.0)
        cairo_rectangle (cr, x, 0.0, 3.0, f.height);
    setColour (cr, kDotted);
    cairo_fill (cr);
}

void paintScopeMax (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    // Vertical gradient over the whole frame height; paintScopeMin does the same with another pair
    // of colours.
    verticalGradient (cr, 0.0, f.height, hex (0x8ff0e1), hex (0x1d6a64));
    cairo_fill (cr);
}

void paintScopeMin (cairo_t* cr, const Frame& f)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    verticalGradient (cr, 0.0, f.height, hex (0x3a79b8), hex (0x173251));
    cairo_fill (cr);
}

} // namespace Art
