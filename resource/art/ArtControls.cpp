// Knobs, buttons, sliders, meters and the envelope-shape pictures.
#include "ArtCanvas.h"
#include "ArtPainters.h"

#include <cmath>
#include <functional>

namespace Art
{
namespace
{

using namespace Palette;

double radians (double degrees)
{
    return degrees * M_PI / 180.0;
}

// A ring that fills clockwise from 120 degrees through 300, the time knobs' sweep; its middle
// stays clear for the value field and the unit below it.
void knob (cairo_t* cr, const Frame& f, Rgb accent, int frames)
{
    const double cx = f.width / 2.0;
    const double cy = f.height / 2.0;
    const double radius = 25.5;
    const double start = radians (120.0);
    const double value = static_cast<double> (f.index) / (frames - 1);
    const double end = start + value * radians (300.0);

    cairo_set_line_cap (cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width (cr, 4.2);
    setColour (cr, hex (0x0e1013));
    cairo_arc (cr, cx, cy, radius, start, start + radians (300.0));
    cairo_stroke (cr);
    cairo_set_line_width (cr, 2.6);
    setColour (cr, hex (0x2b3037));
    cairo_arc (cr, cx, cy, radius, start, start + radians (300.0));
    cairo_stroke (cr);

    if (value > 0.0)
    {
        cairo_set_line_width (cr, 2.6);
        setColour (cr, accent);
        cairo_arc (cr, cx, cy, radius, start, end);
        cairo_stroke (cr);
    }

    // The pointer: a short bright bar across the ring at the value's angle.
    const double c = std::cos (end);
    const double s = std::sin (end);
    cairo_set_line_width (cr, 2.4);
    setColour (cr, hex (0x0e1013));
    cairo_move_to (cr, cx + c * (radius - 4.2), cy + s * (radius - 4.2));
    cairo_line_to (cr, cx + c * (radius + 3.4), cy + s * (radius + 3.4));
    cairo_stroke (cr);
    cairo_set_line_width (cr, 1.4);
    setColour (cr, hex (0xf4f7f9));
    cairo_move_to (cr, cx + c * (radius - 3.6), cy + s * (radius - 3.6));
    cairo_line_to (cr, cx + c * (radius + 2.8), cy + s * (radius + 2.8));
    cairo_stroke (cr);
}

// A raised button body; pressed or lit ones sit a little deeper.
void buttonBody (cairo_t* cr, double x, double y, double w, double h, double r, bool pressed)
{
    roundRect (cr, x, y, w, h, r);
    if (pressed)
        verticalGradient (cr, y, y + h, hex (0x23272c), hex (0x30353c));
    else
        verticalGradient (cr, y, y + h, kButtonTop, kButtonBottom);
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, kButtonEdge);
    cairo_stroke (cr);
    if (!pressed)
    {
        // Light along the top edge.
        cairo_set_line_width (cr, 1.0);
        setColour (cr, hex (0xffffff, 0.10));
        cairo_move_to (cr, x + r, y + 1.0);
        cairo_line_to (cr, x + w - r, y + 1.0);
        cairo_stroke (cr);
    }
}

// A square button with a letter: lit ones are filled with the accent colour.
void letterButton (cairo_t* cr, const Frame& f, const char* letter, bool lit)
{
    const double x = 1.5, y = 1.5, w = f.width - 3.0, h = f.height - 3.0;
    if (lit)
    {
        roundRect (cr, x, y, w, h, 3.5);
        verticalGradient (cr, y, y + h, hex (0x56d9c7), kTealDark);
        cairo_fill_preserve (cr);
        cairo_set_line_width (cr, 1.0);
        setColour (cr, hex (0x0c2622));
        cairo_stroke (cr);
        text (cr, letter, 0.0, 0.0, f.width, f.height, Font::kCaption, 12.0, hex (0x08201c));
    }
    else
    {
        buttonBody (cr, x, y, w, h, 3.5, false);
        text (cr, letter, 0.0, 0.0, f.width, f.height, Font::kCaption, 12.0, kCaptionDim);
    }
}

// A button with an LED and a word; lit, the LED glows and the word brightens.
void ledButton (cairo_t* cr, const Frame& f, const char* label, Rgb colour)
{
    const bool lit = f.index == 1;
    buttonBody (cr, 1.5, 1.5, f.width - 3.0, f.height - 3.0, 4.0, lit);
    led (cr, 10.5, f.height / 2.0, 3.0, colour, lit);
    text (cr, label, 17.0, 0.0, f.width - 21.0, f.height, Font::kCaption, 9.0,
          lit ? kTitle : kCaptionDim);
}

// A kick button: frame 0 at rest, frame 1 pressed, with an icon drawn by the caller.
void kickButton (cairo_t* cr, const Frame& f, const std::function<void()>& icon)
{
    const bool pressed = f.index == 1;
    buttonBody (cr, 1.5, 1.5, f.width - 3.0, f.height - 3.0, 3.5, pressed);
    setColour (cr, pressed ? kTeal : kIcon);
    icon();
}

void arrowHead (cairo_t* cr, double x, double y, double angle, double size)
{
    cairo_move_to (cr, x + std::cos (angle) * size, y + std::sin (angle) * size);
    cairo_line_to (cr, x + std::cos (angle + 2.4) * size, y + std::sin (angle + 2.4) * size);
    cairo_line_to (cr, x + std::cos (angle - 2.4) * size, y + std::sin (angle - 2.4) * size);
    cairo_close_path (cr);
    cairo_fill (cr);
}

// A curved arrow turning back (undo) or on (redo).
void turnArrow (cairo_t* cr, bool forward)
{
    cairo_save (cr);
    if (forward)
    {
        cairo_translate (cr, 20.0, 0.0);
        cairo_scale (cr, -1.0, 1.0);
    }
    cairo_set_line_width (cr, 1.8);
    cairo_set_line_cap (cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc (cr, 10.5, 11.0, 4.6, radians (-160.0), radians (110.0));
    cairo_stroke (cr);
    arrowHead (cr, 6.2, 9.2, radians (-110.0), 3.4);
    cairo_restore (cr);
}

void triangle (cairo_t* cr, bool right)
{
    const double tip = right ? 13.5 : 6.5;
    const double back = right ? 7.5 : 12.5;
    cairo_move_to (cr, tip, 10.0);
    cairo_line_to (cr, back, 5.5);
    cairo_line_to (cr, back, 14.5);
    cairo_close_path (cr);
    cairo_fill (cr);
}

// Copy towards the other set: an arrow pointing at the button of the set it copies to.
void copyArrow (cairo_t* cr, bool right)
{
    cairo_set_line_width (cr, 1.8);
    cairo_set_line_cap (cr, CAIRO_LINE_CAP_ROUND);
    const double from = right ? 5.5 : 14.5;
    const double to = right ? 12.0 : 8.0;
    cairo_move_to (cr, from, 10.0);
    cairo_line_to (cr, to, 10.0);
    cairo_stroke (cr);
    arrowHead (cr, right ? 14.0 : 6.0, 10.0, right ? 0.0 : M_PI, 3.6);
    // Two small bars: the copy.
    cairo_set_line_width (cr, 1.2);
    cairo_move_to (cr, from, 6.0);
    cairo_line_to (cr, right ? 9.0 : 11.0, 6.0);
    cairo_move_to (cr, from, 14.0);
    cairo_line_to (cr, right ? 9.0 : 11.0, 14.0);
    cairo_stroke (cr);
}

// A recessed box that text or a value is drawn into.
void insetBox (cairo_t* cr, double x, double y, double w, double h, double r)
{
    roundRect (cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, r);
    setColour (cr, kInset);
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, kInsetEdge);
    cairo_stroke (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0xffffff, 0.07));
    cairo_move_to (cr, x + r, y + h - 0.5);
    cairo_line_to (cr, x + w - r, y + h - 0.5);
    cairo_stroke (cr);
}

// A horizontal groove for a 20-pixel handle, with an optional "off" mark at its left end.
void horizontalGroove (cairo_t* cr, const Frame& f, bool offEnd, int ticks)
{
    const double cy = f.height / 2.0;
    roundRect (cr, 4.0, cy - 2.5, f.width - 8.0, 5.0, 2.5);
    setColour (cr, hex (0x0d0f12));
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0xffffff, 0.08));
    cairo_stroke (cr);
    if (offEnd)
    {
        roundRect (cr, 4.5, cy - 2.0, 7.0, 4.0, 2.0);
        setColour (cr, kAmberDark);
        cairo_fill (cr);
    }
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0x5b636d));
    for (int i = 0; i < ticks; ++i)
    {
        const double x = std::round (10.0 + i * (f.width - 20.0) / (ticks - 1)) + 0.5;
        cairo_move_to (cr, x, cy + 5.0);
        cairo_line_to (cr, x, cy + 7.5);
        cairo_move_to (cr, x, cy - 7.5);
        cairo_line_to (cr, x, cy - 5.0);
    }
    cairo_stroke (cr);
}

// The body of a slider handle, light to dark from top to bottom, with a dark rim.
void handleCap (cairo_t* cr, double x, double y, double w, double h)
{
    roundRect (cr, x, y, w, h, 2.5);
    verticalGradient (cr, y, y + h, hex (0xe3e7eb), hex (0x9aa2ab));
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0x15181b));
    cairo_stroke (cr);
}

// A small cap that rides the groove, with a coloured grip line across its middle.
void horizontalHandle (cairo_t* cr, const Frame& f, Rgb grip)
{
    const double x = 4.5, y = 3.5, w = f.width - 9.0, h = f.height - 7.0;
    handleCap (cr, x, y, w, h);
    cairo_set_line_width (cr, 2.0);
    setColour (cr, grip);
    cairo_move_to (cr, f.width / 2.0, y + 2.5);
    cairo_line_to (cr, f.width / 2.0, y + h - 2.5);
    cairo_stroke (cr);
}

// A vertical track for a 16-pixel handle: the handle's middle moves over 265 pixels, the height of
// the scope, so the scale's marks line up with the scope's levels.
constexpr double kTrackTop = 8.0;
constexpr double kTrackSpan = 265.0;
constexpr double kGrooveX = 15.0;

void verticalTrack (cairo_t* cr, const char* const* labels, int labelCount, double labelRight)
{
    roundRect (cr, kGrooveX - 3.0, kTrackTop - 3.0, 6.0, kTrackSpan + 6.0, 3.0);
    setColour (cr, hex (0x0d0f12));
    cairo_fill_preserve (cr);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0xffffff, 0.08));
    cairo_stroke (cr);

    const int steps = (labelCount - 1) * 2;
    for (int i = 0; i <= steps; ++i)
    {
        const double y = std::round (kTrackTop + i * kTrackSpan / steps) + 0.5;
        const bool major = i % 2 == 0;
        cairo_set_line_width (cr, 1.0);
        setColour (cr, major ? hex (0x7d8691) : hex (0x535a63));
        cairo_move_to (cr, kGrooveX + 5.0, y);
        cairo_line_to (cr, kGrooveX + (major ? 10.0 : 8.0), y);
        cairo_stroke (cr);
        if (major)
        {
            const double left = kGrooveX + 11.0;
            text (cr, labels[i / 2], left, y - 5.0, labelRight - left, 10.0, Font::kPlain, 7.5,
                  kCaptionDim, Align::kRight);
        }
    }
}

void verticalHandle (cairo_t* cr, bool pointer, Rgb grip)
{
    const double x = kGrooveX - 10.0, y = 2.5, w = 20.0, h = 11.0;
    if (pointer)
    {
        // Points left, at the scope, where the same level is drawn as a line.
        cairo_move_to (cr, 0.5, 8.0);
        cairo_line_to (cr, x + 0.5, 4.0);
        cairo_line_to (cr, x + 0.5, 12.0);
        cairo_close_path (cr);
        setColour (cr, grip);
        cairo_fill (cr);
    }
    handleCap (cr, x, y, w, h);
    cairo_set_line_width (cr, 2.0);
    setColour (cr, grip);
    cairo_move_to (cr, x + 2.5, 8.0);
    cairo_line_to (cr, x + w - 2.5, 8.0);
    cairo_stroke (cr);
}

// LED segments on a dark ground; lit in the colours from bottom to top (or left to right).
void segments (cairo_t* cr, const Frame& f, bool vertical, Rgb low, Rgb high, bool lit)
{
    cairo_rectangle (cr, 0.0, 0.0, f.width, f.height);
    setColour (cr, hex (0x0a0c0e));
    cairo_fill (cr);
    if (vertical)
    {
        for (double y = 0.0; y < f.height; y += 3.0)
        {
            cairo_rectangle (cr, 2.0, y, f.width - 4.0, std::min (2.0, f.height - y));
            if (lit)
                verticalGradient (cr, 0.0, f.height, high, low);
            else
                setColour (cr, hex (0x1b2026));
            cairo_fill (cr);
        }
    }
    else
    {
        for (double x = 0.0; x < f.width; x += 3.0)
        {
            cairo_rectangle (cr, x, 0.5, std::min (2.0, f.width - x), f.height - 1.0);
            if (lit)
            {
                cairo_pattern_t* p = cairo_pattern_create_linear (0.0, 0.0, f.width, 0.0);
                cairo_pattern_add_color_stop_rgb (p, 0.0, low.r, low.g, low.b);
                cairo_pattern_add_color_stop_rgb (p, 1.0, high.r, high.g, high.b);
                cairo_set_source (cr, p);
                cairo_pattern_destroy (p);
            }
            else
                setColour (cr, hex (0x1b2026));
            cairo_fill (cr);
        }
    }
}

// Attack curves rise from closed to open, release curves fall; t runs 0 to 1 across the picture.
void shapePicture (cairo_t* cr, const Frame& f, bool attack, double (*curve) (double))
{
    // Two pictures stand side by side: each keeps a margin.
    insetBox (cr, 2.0, 1.0, f.width - 4.0, f.height - 2.0, 4.0);
    const double x0 = 8.0, x1 = f.width - 8.0, y0 = f.height - 7.0, y1 = 7.0;
    auto point = [&] (double t)
    {
        const double v = attack ? curve (t) : curve (1.0 - t);
        return std::pair{x0 + t * (x1 - x0), y0 + v * (y1 - y0)};
    };
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0x262c33));
    cairo_move_to (cr, x0, y0 + 0.5);
    cairo_line_to (cr, x1, y0 + 0.5);
    cairo_move_to (cr, x0, y1 + 0.5);
    cairo_line_to (cr, x1, y1 + 0.5);
    cairo_stroke (cr);

    constexpr int kSteps = 64;
    auto trace = [&]
    {
        for (int i = 0; i <= kSteps; ++i)
        {
            const auto [x, y] = point (static_cast<double> (i) / kSteps);
            if (i == 0)
                cairo_move_to (cr, x, y);
            else
                cairo_line_to (cr, x, y);
        }
    };
    trace();
    cairo_line_to (cr, x1, y0);
    cairo_line_to (cr, x0, y0);
    cairo_close_path (cr);
    setColour (cr, hex (0x3ec8b6, 0.16));
    cairo_fill (cr);
    trace();
    cairo_set_line_width (cr, 1.7);
    cairo_set_line_cap (cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join (cr, CAIRO_LINE_JOIN_ROUND);
    setColour (cr, kTeal);
    cairo_stroke (cr);
}

double linear (double t)
{
    return t;
}
double sCurve (double t)
{
    return t * t * (3.0 - 2.0 * t);
}
double arched (double t)
{
    return 1.0 - (1.0 - t) * (1.0 - t);
}
double scooped (double t)
{
    return t * t;
}

constexpr const char* kThresholdLabels[] = {"0", "-12", "-24", "-36", "-48", "-60"};
constexpr const char* kRangeLabels[] = {"0", "-24", "-48", "-72", "-96", "-120"};

} // namespace

void paintKnob1 (cairo_t* cr, const Frame& f)
{
    knob (cr, f, kTeal, 136);
}
void paintKnob2 (cairo_t* cr, const Frame& f)
{
    knob (cr, f, kAmber, 136);
}

// "A" lights in its upper frame (set A selected), "B" in its lower one.
void paintButtonA (cairo_t* cr, const Frame& f)
{
    letterButton (cr, f, "A", f.index == 0);
}
void paintButtonB (cairo_t* cr, const Frame& f)
{
    letterButton (cr, f, "B", f.index == 1);
}
void paintButtonS (cairo_t* cr, const Frame& f)
{
    letterButton (cr, f, "S", f.index == 1);
}

void paintUndo (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { turnArrow (cr, false); });
}
void paintRedo (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { turnArrow (cr, true); });
}
void paintPrev (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { triangle (cr, false); });
}
void paintNext (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { triangle (cr, true); });
}
void paintCopyToA (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { copyArrow (cr, false); });
}
void paintCopyToB (cairo_t* cr, const Frame& f)
{
    kickButton (cr, f, [cr] { copyArrow (cr, true); });
}

void paintDuck (cairo_t* cr, const Frame& f)
{
    const bool lit = f.index == 1;
    buttonBody (cr, 1.5, 1.5, f.width - 3.0, f.height - 3.0, 5.0, lit);
    led (cr, f.width / 2.0, 11.5, 3.2, kAmber, lit);
    text (cr, "DUCK", 0.0, 19.0, f.width, 15.0, Font::kCaption, 10.0, lit ? kTitle : kCaptionDim);
}

void paintBypass (cairo_t* cr, const Frame& f)
{
    ledButton (cr, f, "BYPASS", kRed);
}
void paintMonitor (cairo_t* cr, const Frame& f)
{
    ledButton (cr, f, "MONITOR", kAmber);
}
void paintLink (cairo_t* cr, const Frame& f)
{
    ledButton (cr, f, "LINK", kTeal);
}
void paintSuppress (cairo_t* cr, const Frame& f)
{
    ledButton (cr, f, "SUPPRESS CLICKS", kTeal);
}

// A status display, not a button: recessed, with a word for each state.
void paintSideChainStatus (cairo_t* cr, const Frame& f)
{
    const bool active = f.index == 1;
    insetBox (cr, 0.0, 0.0, f.width, f.height, 4.0);
    led (cr, 10.5, f.height / 2.0, 3.0, kGreen, active);
    text (cr, active ? "ACTIVE" : "INACTIVE", 17.0, 0.0, f.width - 21.0, f.height, Font::kCaption,
          9.0, active ? kTitle : kCaptionDim);
}

// The menu centres its entry over the whole box and "Scooped" fills it: no drop-down mark, a
// lighter edge tells it from the value fields.
void paintEnvelopeMenu (cairo_t* cr, const Frame& f)
{
    insetBox (cr, 0.0, 0.0, f.width, f.height, 3.0);
    roundRect (cr, 0.5, 0.5, f.width - 1.0, f.height - 1.0, 3.0);
    cairo_set_line_width (cr, 1.0);
    setColour (cr, hex (0x59626c));
    cairo_stroke (cr);
}

void paintNoteBox (cairo_t* cr, const Frame& f)
{
    insetBox (cr, 0.0, 0.0, f.width, f.height, 3.0);
}

// Units sit in the upper part of their picture, just below the value field above them.
void paintMsec (cairo_t* cr, const Frame& f)
{
    text (cr, "msec", 0.0, 3.0, f.width, 9.0, Font::kPlain, 8.0, kCaptionDim);
}
void paintSec (cairo_t* cr, const Frame& f)
{
    text (cr, "sec", 0.0, 3.0, f.width, 9.0, Font::kPlain, 8.0, kCaptionDim);
}

void paintGainSlider (cairo_t* cr, const Frame& f)
{
    horizontalGroove (cr, f, false, 5);
}
void paintNoteSlider (cairo_t* cr, const Frame& f)
{
    horizontalGroove (cr, f, false, 0);
}
void paintSpecialNoteSlider (cairo_t* cr, const Frame& f)
{
    horizontalGroove (cr, f, true, 0);
}
void paintNoteHandle (cairo_t* cr, const Frame& f)
{
    horizontalHandle (cr, f, kTeal);
}
void paintSpecialHandle (cairo_t* cr, const Frame& f)
{
    horizontalHandle (cr, f, kAmber);
}

void paintRangeSlider (cairo_t* cr, const Frame&)
{
    verticalTrack (cr, kRangeLabels, 6, 46.0);
}
// The right part stays clear: the duck-mode labels show through it.
void paintThresholdSlider (cairo_t* cr, const Frame&)
{
    verticalTrack (cr, kThresholdLabels, 6, 39.0);
}
void paintRangeHandle (cairo_t* cr, const Frame&)
{
    verticalHandle (cr, false, kTeal);
}
void paintThresholdHandle (cairo_t* cr, const Frame&)
{
    verticalHandle (cr, true, kLine);
}

void paintGateMeter (cairo_t* cr, const Frame& f)
{
    segments (cr, f, true, hex (0x245fa8), hex (0x74bcff), true);
}
void paintGateMeterBack (cairo_t* cr, const Frame& f)
{
    segments (cr, f, true, {}, {}, false);
}
void paintLevelMeterBack (cairo_t* cr, const Frame& f)
{
    segments (cr, f, false, {}, {}, false);
}
void paintInputMeter (cairo_t* cr, const Frame& f)
{
    segments (cr, f, false, hex (0x245fa8), hex (0x74bcff), true);
}
void paintOutputMeter (cairo_t* cr, const Frame& f)
{
    segments (cr, f, false, hex (0x5f666e), hex (0xd0d5da), true);
}

void paintShapeAttLinear (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, true, linear);
}
void paintShapeAttSCurve (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, true, sCurve);
}
void paintShapeAttArched (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, true, arched);
}
void paintShapeAttScooped (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, true, scooped);
}
void paintShapeRelLinear (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, false, linear);
}
void paintShapeRelSCurve (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, false, sCurve);
}
void paintShapeRelArched (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, false, arched);
}
void paintShapeRelScooped (cairo_t* cr, const Frame& f)
{
    shapePicture (cr, f, false, scooped);
}

} // namespace Art
