// Drawing helpers for the bitmap generator: palette, fonts, shapes and text on a cairo context.
//
// Every painter draws in 1x pixel units; the context is scaled for the 2x images, so both come
// from the same geometry and the 2x ones get their own detail instead of enlarged pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace Art
{

struct Rgb
{
    double r, g, b, a;
};

constexpr Rgb hex (uint32_t rgb, double alpha = 1.0)
{
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

namespace Palette
{
constexpr Rgb kPanelTop = hex (0x30353c);
constexpr Rgb kPanelBottom = hex (0x272b31);
constexpr Rgb kBandTop = hex (0x22262b);
constexpr Rgb kBandBottom = hex (0x1e2125);
constexpr Rgb kRuleDark = hex (0x16191c);
constexpr Rgb kRuleLight = hex (0x40464e);
constexpr Rgb kCaption = hex (0xbcc3cc);
constexpr Rgb kCaptionDim = hex (0x8c959f);
constexpr Rgb kTitle = hex (0xe9edf1);
constexpr Rgb kTeal = hex (0x3ec8b6);
constexpr Rgb kTealDark = hex (0x23877b);
constexpr Rgb kAmber = hex (0xeaa23d);
constexpr Rgb kAmberDark = hex (0x9d6a22);
constexpr Rgb kRed = hex (0xe4564a);
constexpr Rgb kGreen = hex (0x62d47c);
constexpr Rgb kInset = hex (0x13161a);
constexpr Rgb kInsetEdge = hex (0x0a0c0e);
constexpr Rgb kButtonTop = hex (0x454c55);
constexpr Rgb kButtonBottom = hex (0x30353c);
constexpr Rgb kButtonEdge = hex (0x121417);
constexpr Rgb kIcon = hex (0xc9d0d8);
constexpr Rgb kLine = hex (0xf3d05c);
constexpr Rgb kDotted = hex (0xf59f59);
} // namespace Palette

enum class Font
{
    kCaption, // bold condensed: captions and button labels
    kPlain,   // condensed: units and small print
    kTitle,   // bold: the product's name
};

enum class Align
{
    kLeft,
    kCenter,
    kRight,
};

// Loads the three faces from the font folder; false when one is missing.
bool loadFonts (const std::string& fontDir);
void releaseFonts();

void setColour (cairo_t* cr, Rgb c);
void roundRect (cairo_t* cr, double x, double y, double w, double h, double r);
void verticalGradient (cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// A line across the panel cut into it: a dark line with a light one beside it.
void engravedLine (cairo_t* cr, double x0, double y0, double x1, double y1);
void led (cairo_t* cr, double cx, double cy, double r, Rgb colour, bool lit);

// Text in a box: aligned horizontally, capitals centred vertically; the size shrinks until the
// text fits the box's width.
void text (cairo_t* cr, const std::string& s, double x, double y, double w, double h, Font font,
           double size, Rgb colour, Align align = Align::kCenter);
// The same, read from bottom to top, in a box taller than wide.
void textUp (cairo_t* cr, const std::string& s, double x, double y, double w, double h, Font font,
             double size, Rgb colour);

} // namespace Art
