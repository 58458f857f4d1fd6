// Which painter draws which bitmap.
#include "ArtPainters.h"

#include <array>

namespace Art
{
namespace
{

// clang-format off
constexpr std::array<PainterRow, 57> kPainters {{
    {"background",            paintBackground},
    {"splash",                paintSplash},
    {"scope_back",            paintScopeBack},
    {"knob1",                 paintKnob1},
    {"knob2",                 paintKnob2},
    {"A",                     paintButtonA},
    {"B",                     paintButtonB},
    {"S",                     paintButtonS},
    {"undo",                  paintUndo},
    {"redo",                  paintRedo},
    {"prev",                  paintPrev},
    {"next",                  paintNext},
    {"copyToA",               paintCopyToA},
    {"copyToB",               paintCopyToB},
    {"duck",                  paintDuck},
    {"bypass",                paintBypass},
    {"monitor",               paintMonitor},
    {"link",                  paintLink},
    {"suppress_clicking",     paintSuppress},
    {"not_active_active",     paintSideChainStatus},
    {"about",                 paintAbout},
    {"envelope",              paintEnvelopeMenu},
    {"bg_notes",              paintNoteBox},
    {"msec",                  paintMsec},
    {"sec",                   paintSec},
    {"slider_gain",           paintGainSlider},
    {"slider_notes",          paintNoteSlider},
    {"slider_notes_special",  paintSpecialNoteSlider},
    {"slider_range",          paintRangeSlider},
    {"slider_threshold_left", paintThresholdSlider},
    {"slider_notes_handle",   paintNoteHandle},
    {"slider_special_handle", paintSpecialHandle},
    {"slider_handle",         paintRangeHandle},
    {"slider_handle_left",    paintThresholdHandle},
    {"time_bar",              paintTimeBar},
    {"range_bar",             paintAttackLine},
    {"hyst_bar",              paintReleaseLine},
    {"vu_scope_min",          paintScopeMin},
    {"vu_scope_max",          paintScopeMax},
    {"vu_gate",               paintGateMeter},
    {"vu_gate_back",          paintGateMeterBack},
    {"vu_h_black",            paintLevelMeterBack},
    {"vu_h_blue",             paintInputMeter},
    {"vu_h_gray",             paintOutputMeter},
    {"duck_label_1",          paintDuckLabel1},
    {"duck_label_2",          paintDuckLabel2},
    {"duck_label_3",          paintDuckLabel3},
    {"duck_label_4",          paintDuckLabel4},
    {"duck_label_5",          paintDuckLabel5},
    {"att_linear_db",         paintShapeAttLinear},
    {"att_ez_lo_hi",          paintShapeAttSCurve},
    {"att_ez_hi",             paintShapeAttArched},
    {"att_ez_lo",             paintShapeAttScooped},
    {"rel_linear_db",         paintShapeRelLinear},
    {"rel_ez_lo_hi",          paintShapeRelSCurve},
    {"rel_ez_hi",             paintShapeRelArched},
    {"rel_ez_lo",             paintShapeRelScooped},
}};
// clang-format on

} // namespace

std::span<const PainterRow> painterTable()
{
    // The constexpr array converts to a span of const rows over static storage, so no copy is made
    // and the view never dangles.
    return kPainters;
}

} // namespace Art
