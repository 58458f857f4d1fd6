// The painters of the editor's bitmaps, one per bitmap name.
#pragma once

#include <cairo.h>

#include <span>

namespace Art
{

// One frame of a bitmap, in 1x pixels; the context's origin is the frame's top-left corner.
struct Frame
{
    // Which frame of the bitmap is being painted; none of the painters in the panel, scope or
    // table files read it.
    int index;
    // The painters that size themselves to the frame, such as paintAbout and the scope painters,
    // read this and height; paintBackground, paintSplash and the duck labels ignore both and draw
    // at fixed panel coordinates.
    double width;
    double height;
};

using Painter = void (*) (cairo_t* cr, const Frame& frame);

// Pairs a bitmap name with the painter that draws it; the name is the lookup key, and it often
// differs from the painter's name, as with "range_bar" and paintAttackLine.
struct PainterRow
{
    const char* bitmap;
    Painter paint;
};

// Returns a view of a constexpr array with static storage, so the span stays valid for the whole
// run and callers can keep it without copying.
std::span<const PainterRow> painterTable();

// Controls (ArtControls.cpp).
void paintKnob1 (cairo_t* cr, const Frame& f);
void paintKnob2 (cairo_t* cr, const Frame& f);
// The A, B and S buttons are drawn as the bitmaps named "A", "B" and "S".
void paintButtonA (cairo_t* cr, const Frame& f);
void paintButtonB (cairo_t* cr, const Frame& f);
void paintButtonS (cairo_t* cr, const Frame& f);
void paintUndo (cairo_t* cr, const Frame& f);
void paintRedo (cairo_t* cr, const Frame& f);
void paintPrev (cairo_t* cr, const Frame& f);
void paintNext (cairo_t* cr, const Frame& f);
void paintCopyToA (cairo_t* cr, const Frame& f);
void paintCopyToB (cairo_t* cr, const Frame& f);
void paintDuck (cairo_t* cr, const Frame& f);
void paintBypass (cairo_t* cr, const Frame& f);
void paintMonitor (cairo_t* cr, const Frame& f);
void paintLink (cairo_t* cr, const Frame& f);
void paintSuppress (cairo_t* cr, const Frame& f);
// Listed in the table as "not_active_active".
void paintSideChainStatus (cairo_t* cr, const Frame& f);
void paintEnvelopeMenu (cairo_t* cr, const Frame& f);
void paintNoteBox (cairo_t* cr, const Frame& f);
void paintMsec (cairo_t* cr, const Frame& f);
void paintSec (cairo_t* cr, const Frame& f);
void paintGainSlider (cairo_t* cr, const Frame& f);
void paintNoteSlider (cairo_t* cr, const Frame& f);
void paintSpecialNoteSlider (cairo_t* cr, const Frame& f);
void paintRangeSlider (cairo_t* cr, const Frame& f);
void paintThresholdSlider (cairo_t* cr, const Frame& f);
void paintNoteHandle (cairo_t* cr, const Frame& f);
void paintSpecialHandle (cairo_t* cr, const Frame& f);
void paintRangeHandle (cairo_t* cr, const Frame& f);
void paintThresholdHandle (cairo_t* cr, const Frame& f);
void paintGateMeter (cairo_t* cr, const Frame& f);
void paintGateMeterBack (cairo_t* cr, const Frame& f);
void paintLevelMeterBack (cairo_t* cr, const Frame& f);
void paintInputMeter (cairo_t* cr, const Frame& f);
void paintOutputMeter (cairo_t* cr, const Frame& f);
void paintShapeAttLinear (cairo_t* cr, const Frame& f);
void paintShapeAttSCurve (cairo_t* cr, const Frame& f);
void paintShapeAttArched (cairo_t* cr, const Frame& f);
void paintShapeAttScooped (cairo_t* cr, const Frame& f);
void paintShapeRelLinear (cairo_t* cr, const Frame& f);
void paintShapeRelSCurve (cairo_t* cr, const Frame& f);
void paintShapeRelArched (cairo_t* cr, const Frame& f);
void paintShapeRelScooped (cairo_t* cr, const Frame& f);

// The scope (ArtScope.cpp).
void paintScopeBack (cairo_t* cr, const Frame& f);
// These three fill the whole frame in flat colour or dashes, so the view that shows them sets
// their length and thickness; they serve "time_bar", "range_bar" and "hyst_bar" respectively.
void paintTimeBar (cairo_t* cr, const Frame& f);
void paintAttackLine (cairo_t* cr, const Frame& f);
void paintReleaseLine (cairo_t* cr, const Frame& f);
void paintScopeMax (cairo_t* cr, const Frame& f);
void paintScopeMin (cairo_t* cr, const Frame& f);

// The panel and what is cut out of it (ArtPanel.cpp).
void paintBackground (cairo_t* cr, const Frame& f);
void paintSplash (cairo_t* cr, const Frame& f);
void paintAbout (cairo_t* cr, const Frame& f);
// Each of the five takes its place from the matching kDuckLabel constant, not from the frame, so
// the frame must already be that place's size for the cut-out to line up with the panel.
void paintDuckLabel1 (cairo_t* cr, const Frame& f);
void paintDuckLabel2 (cairo_t* cr, const Frame& f);
void paintDuckLabel3 (cairo_t* cr, const Frame& f);
void paintDuckLabel4 (cairo_t* cr, const Frame& f);
void paintDuckLabel5 (cairo_t* cr, const Frame& f);

} // namespace Art
