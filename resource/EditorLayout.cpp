// Every template and view of the editor, in drawing order, with the tooltip texts.
#include "EditorLayout.h"

#include "ControlTags.h"

#include <array>

using namespace ParamIds;

namespace Resource
{
namespace
{

using K = ViewKind;

// Tooltips. Several views share one text; two views of one tag may differ slightly.
constexpr const char* tipOutputGain = "Adjusts the output level.";
// Shared by the BeatSkip knob and the BeatSkip value field in the root view. Like every text here
// it places its own line breaks as \n, so a reworded text needs its breaks set again by hand. The
// escaped quotes put the name "Skip Pattern" in quotes inside the tooltip.
constexpr const char* tipBeatSkip =
    "Sets the probability of the gates not opening. In\nduck mode, sets the probability of the "
    "gates not\nclosing. The same \"Skip Pattern\" is repeated on\neach bar.";
// Shared by the Lo-CutFreq knob and its value field just below it, so editing this one text
// changes the tooltip of both views at once.
constexpr const char* tipLoCut = "Sets the cutoff frequency for removing\nbass from the trigger "
                                 "signal. This will\nnot be applied to the gated signal.";
// Only the TriggerLevel knob uses this text. The TriggerLevel field uses tipTriggerField, which
// differs only in its first verb, "Adjusts" here and "Sets" there, so a change of wording belongs
// in both texts.
constexpr const char* tipTriggerKnob =
    "Adjusts the gain of the trigger signal. Note:\nThis does not adjust the gain of the output.";
// Only the TriggerLevel value field uses this text, under the knob at (95, 410); the knob's
// near-identical text is tipTriggerKnob.
constexpr const char* tipTriggerField =
    "Sets the gain of the trigger signal. Note:\nThis does not adjust the gain of the output.";
// Shared by the Hi-CutFreq knob and its value field. It is the treble counterpart of tipLoCut,
// with its own line breaks.
constexpr const char* tipHiCut = "Sets the cutoff frequency for\nremoving treble from the "
                                 "trigger\nsignal. This will not be applied\nto the gated signal.";
// Shared by the Range value field and the tall Range slider at x 655, the two root views of the
// Range tag.
constexpr const char* tipRange = "Sets the amount of gain that\nthe gates apply to the sound.";
// Used by the ReleaseThresh value field and by the release line dragged over the scope in
// kScopeReleaseLine. The root ReleaseThresh slider takes tipReleaseThreshSlider instead, which
// holds the same words broken at different points.
constexpr const char* tipReleaseThresh = "Sets the signal level at which the\ngates close. In duck "
                                         "mode, sets the\nsignal level at which the gates open.";
// Only the root ReleaseThresh slider at (415, 58) uses this text. Its words match
// tipReleaseThresh, and only the line breaks differ.
constexpr const char* tipReleaseThreshSlider =
    "Sets the signal level at which\nthe gates close. In duck mode, \nsets the signal level at "
    "which\nthe gates open.";
// Used by three views of AttackThresh: the value field at (335, 342), the root slider at (335,
// 58), and the attack line dragged over the scope in kScopeSliders.
constexpr const char* tipAttackThresh = "Sets the signal level at which the gates\nopen. In duck "
                                        "mode, sets the signal level\nat which the gates release.";
// Shared by the A and B buttons, two on/off views of the same AB tag at x 725 and x 775. Their
// bitmaps differ, but the text is the same.
constexpr const char* tipAB = "Toggle A/B settings.";
// For the Duck on/off button. Duck also drives the four label switches and the switch that trades
// reg_controls for duck_controls, and those views carry no tooltip of their own.
constexpr const char* tipDuck =
    "This reverses how the gates are triggered.\nWhen enabled, the gates close when a sound\nis "
    "detected. When disabled, the gates open\nwhen a sound is detected.";
// For the MonitorTrigger on/off button at (200, 340), drawn from the two-frame monitor strip.
constexpr const char* tipMonitor = "When enabled, the trigger signal\nis sent to the output.";
// For the LinkChannels on/off button at (735, 340); the text describes both states, so it reads
// the same whichever state is shown.
constexpr const char* tipLink = "Enabled: Synchronize the gates across all\nchannels. Disabled: "
                                "Process and gate each\nchannel independently.";
// For the SideChainStatus view, which is a status kind rather than an on/off button and is drawn
// from the two-frame not_active_active strip. The text sends the user to the host to change it.
constexpr const char* tipSideChain = "Indicates whether side-chain processing\nis active. Change "
                                     "the status using your\nhost program.";
// For the SuppressClicks on/off button, whose 140-pixel-wide strip is the widest of the root's
// on/off bitmaps.
constexpr const char* tipSuppress = "Toggles click-reduction\ntechnology on/off.";
// For the Bypass on/off button at (145, 5) in the top row.
constexpr const char* tipBypass = "Sends the effect's input\ndirectly to the output.";
// Shared by the MinGate and MaxGate meters, the two vertical 15 x 265 strips at x 745 and x 770.
// Each is drawn from vu_gate over vu_gate_back.
constexpr const char* tipGateMeter =
    "Displays the amount of gain currently\nbeing applied to the output.";
// Shared by all four horizontal level meters. The colours it names match their bitmaps: vu_h_blue
// for MinInput and MaxInput, and vu_h_gray for MinOutput and MaxOutput. Changing either the
// bitmaps or this text means changing the other.
constexpr const char* tipLevelMeter = "Blue: Input level meters.\nGray: Output level meters.";
// For the Undo kick button at (670, 5), drawn from the two-frame undo strip.
constexpr const char* tipUndo = "Undo parameter changes.";
// For the Redo kick button at (695, 5), next to Undo.
constexpr const char* tipRedo = "Redo parameter changes.";
// Shared by every "S" on/off button: six in the root view and two each in kRegControls and
// kDuckControls, ten in all. Each "S" button sits beside the switch that shows the time or note
// form of the same Sync tag.
constexpr const char* tipSync =
    "Toggles the parameter's units between\ntime and fractional whole notes.";
// For the SkipPattern field, drawn on bg_notes at (745, 417) above the previous and next pattern
// buttons.
constexpr const char* tipSkipPattern =
    "Sets that pattern that will be used\nfor skipping. The pattern restarts\nat the beginning of "
    "each bar, and the\nnumber of possible unique patterns\nis sometimes limited by the "
    "number\nof detected beats.";
// For the PreviousPattern kick button at (740, 443), under the SkipPattern field.
constexpr const char* tipPrevPattern = "Go to previous skip pattern.";
// For the NextPattern kick button at (770, 443), to the right of the previous button.
constexpr const char* tipNextPattern = "Go to next skip pattern.";
// Shown on the Paste button inside the copyToB template. The AB switch at (750, 5) picks between
// copyToB and copyToA, so the tooltip the user sees follows the AB state, while both rows send the
// same Paste tag.
constexpr const char* tipCopyAToB = "Copy A to B, and go to B.";
// The copyToA counterpart of tipCopyAToB. It pairs with the copyToA bitmap in kCopyToA.
constexpr const char* tipCopyBToA = "Copy B to A, and go to A.";
// For the AttackShape menu in both kRegControls and kDuckControls, which place it at x 10 and x 85
// respectively.
constexpr const char* tipAttackShape = "Sets the shape of the attack envelope.";
// For the ReleaseShape menu in both control groups, which place it at x 85 and x 10 respectively.
constexpr const char* tipReleaseShape = "Sets the shape of the release\nenvelope.";
// Used by all four attack views: the knob and field in time_att, and the note slider and note menu
// in note_att. The time and note forms therefore show one text.
constexpr const char* tipAttackTime = "Sets the time it takes\nfor the gates to open.";
// Used by the knob and field in time_rel and by the note slider and menu in note_rel, mirroring
// tipAttackTime.
constexpr const char* tipReleaseTime = "Sets the time it takes\nfor the gates to close.";
// Used by the DelayAttTime knob and field, and by the DelayAttNotes slider and DelayAttNotesMenu,
// so both forms of the delay share it.
constexpr const char* tipDelayAtt =
    "Sets a delay time for the onset\nof the attack. In duck mode, will\nset a delay time for "
    "the onset of\nthe release.";
// Used by both forms of the open hold: the HoldOpenTime knob and field, and the HoldOpenNotes
// slider and menu.
constexpr const char* tipHoldOpen =
    "Sets the minimum time for keeping the gates\nopen. Increase it to reduce chatter. In "
    "duck\nmode, sets the minimum time for keeping the\ngates closed.";
// Used by both forms of the closed hold, including the special-bitmap slider in note_hold_closed.
constexpr const char* tipHoldClosed =
    "Sets the minimum time for keeping the gates\nclosed. In duck mode, sets the minimum "
    "time\nfor keeping the gates open.";
// Only the ForceRelTime knob and field use this text. The note form takes tipForceRelNotes, which
// adds a sentence saying time is measured in fractions of a whole note.
constexpr const char* tipForceRelTime =
    "Sets the maximum time that the\ngates can remain open. In duck\nmode, sets the maximum time "
    "that\nthe gates can remain closed.";
// For the ForceRelNotes slider and the ForceRelNotesMenu in note_force_release. It extends
// tipForceRelTime with the note-fraction sentence.
constexpr const char* tipForceRelNotes =
    "Sets the maximum time that the gates\ncan remain open. In duck mode, sets the\nmaximum time "
    "that the gates can remain\nclosed. Time is measured as a fraction\nof a whole note.";
// For the LookaheadTime knob and field. The note form uses tipLookaheadNotes, worded "Control the
// gate" where this one says "Controls the gates".
constexpr const char* tipLookaheadTime =
    "Controls the gates using samples\nthat occur in the future.";
// For the LookaheadNotes slider and the LookaheadNotesMenu in note_lookahead.
constexpr const char* tipLookaheadNotes =
    "Control the gate using samples\nthat occur in the future.";
// Shared by time_scroll and note_scroll. The time form is the only one whose unit picture is "sec"
// rather than "msec".
constexpr const char* tipScroll = "Sets the scrolling speed of the\nscope.";

// Template lists name templates separated by commas, with no blanks. Each Duck label list pairs
// duck_labels_empty, which holds one empty view, with a template whose background is a label
// bitmap, so one Duck state shows the label and the other shows nothing. This list belongs to the
// 70 x 16 switch at (570, 245), the size of duck_labels_1 and its bitmap.
constexpr const char* kDuckLabels1 = "duck_labels_empty,duck_labels_1";
// For the 320 x 16 Duck switch at (405, 390), the size of duck_labels_2 and of its duck_label_2
// bitmap.
constexpr const char* kDuckLabels2 = "duck_labels_empty,duck_labels_2";
// For the 16 x 50 upright Duck switch at (375, 60), matching duck_labels_3 and its bitmap.
constexpr const char* kDuckLabels3 = "duck_labels_empty,duck_labels_3";
// For the 16 x 50 upright Duck switch at (455, 60), matching duck_labels_4 and its bitmap.
constexpr const char* kDuckLabels4 = "duck_labels_empty,duck_labels_4";
// The four templates of the AttackShape switch, used in both control groups. Each name is also a
// 60 x 40 bitmap that its template draws as background, so a new shape needs a bitmap row, a
// template row and an entry here.
constexpr const char* kAttPictures = "att_linear_db,att_ez_lo_hi,att_ez_hi,att_ez_lo";
// The release counterpart of kAttPictures for the ReleaseShape switch, with one template and one
// bitmap per name.
constexpr const char* kRelPictures = "rel_linear_db,rel_ez_lo_hi,rel_ez_hi,rel_ez_lo";
// Used by the Range slider, both root threshold sliders and the two lines over the scope. Sixty
// steps of 0.016667 come to 1.00002.
constexpr const char* kThresholdWheel = "0.016667"; // one dB of the 60 dB scale
// Shared by all eight note-value sliders in the note_ templates. The time knobs carry their own
// values in their rows instead: 0.025 for attack and release, and 0.05 for the rest.
constexpr const char* kNoteWheel = "0.049";

// clang-format off
constexpr ViewRow kRootViews[] = {
//   kind             tag               origin      size        bitmap                   bitmap2               wheel            templates                                 fade  tooltip
    {K::kSwitch,      "Duck",           {570, 245}, { 70,  16}, nullptr,                 nullptr,              nullptr,         kDuckLabels1,                              50, nullptr},
    {K::kSwitch,      "Duck",           {405, 390}, {320,  16}, nullptr,                 nullptr,              nullptr,         kDuckLabels2,                              50, nullptr},
    {K::kSwitch,      "AB",             {750,   5}, { 20,  20}, nullptr,                 nullptr,              nullptr,         "copyToB,copyToA",                         50, nullptr},
    {K::kSwitch,      "Duck",           {455,  60}, { 16,  50}, nullptr,                 nullptr,              nullptr,         kDuckLabels4,                              50, nullptr},
    {K::kSwitch,      "Duck",           {375,  60}, { 16,  50}, nullptr,                 nullptr,              nullptr,         kDuckLabels3,                              50, nullptr},
    {K::kSwitch,      "Duck",           {485,  35}, {160, 195}, nullptr,                 nullptr,              nullptr,         "reg_controls,duck_controls",              50, nullptr},
    {K::kSwitch,      "SyncHoldOpen",   {575, 265}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_hold_open,note_hold_open",          120, nullptr},
    {K::kSwitch,      "SyncHoldClosed", {575, 410}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_hold_closed,note_hold_closed",      120, nullptr},
    {K::kSwitch,      "SyncDelayAtt",   {415, 410}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_delay_att,note_delay_att",          120, nullptr},
    {K::kSwitch,      "SyncForceRel",   {495, 410}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_force_release,note_force_release",  120, nullptr},
    {K::kSwitch,      "SyncLookahead",  {335, 410}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_lookahead,note_lookahead",          120, nullptr},
    {K::kSwitch,      "SyncScroll",     { 15, 410}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_scroll,note_scroll",                120, nullptr},
    {K::kCustomSlider,"OutputGain",     {110,  38}, {100,  20}, "slider_gain",           "slider_notes_handle","0.0075",        nullptr,                                    0, tipOutputGain},
    {K::kTimeKnob,    "BeatSkip",       {655, 410}, { 60,  60}, "knob2",                 nullptr,              "0.04",          nullptr,                                    0, tipBeatSkip},
    {K::kFilterKnob,  "Lo-CutFreq",     {175, 410}, { 60,  60}, "knob1",                 nullptr,              "0.02",          nullptr,                                    0, tipLoCut},
    {K::kFilterKnob,  "TriggerLevel",   { 95, 410}, { 60,  60}, "knob1",                 nullptr,              "0.025",         nullptr,                                    0, tipTriggerKnob},
    {K::kFilterKnob,  "Hi-CutFreq",     {255, 410}, { 60,  60}, "knob1",                 nullptr,              "0.02",          nullptr,                                    0, tipHiCut},
    {K::kGainField,   "OutputGain",     {225,  38}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                    0, tipOutputGain},
    {K::kField,       "Range",          {655, 342}, { 60,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipRange},
    {K::kField,       "BeatSkip",       {670, 427}, { 30,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipBeatSkip},
    {K::kField,       "TriggerLevel",   {110, 427}, { 30,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipTriggerField},
    {K::kField,       "Lo-CutFreq",     {185, 427}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipLoCut},
    {K::kField,       "Hi-CutFreq",     {265, 427}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipHiCut},
    {K::kField,       "ReleaseThresh",  {415, 342}, { 60,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipReleaseThresh},
    {K::kField,       "AttackThresh",   {335, 342}, { 60,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, tipAttackThresh},
    {K::kOnOff,       "AB",             {725,   5}, { 20,  20}, "A",                     nullptr,              nullptr,         nullptr,                                    0, tipAB},
    {K::kOnOff,       "AB",             {775,   5}, { 20,  20}, "B",                     nullptr,              nullptr,         nullptr,                                    0, tipAB},
    {K::kOnOff,       "Duck",           {500, 275}, { 50,  40}, "duck",                  nullptr,              nullptr,         nullptr,                                    0, tipDuck},
    {K::kVSlider,     "Range",          {655,  58}, { 50, 281}, "slider_range",          "slider_handle",      kThresholdWheel, nullptr,                                    0, tipRange},
    {K::kPicture,     nullptr,          { 20,  65}, {292, 267}, "scope_back",            nullptr,              nullptr,         nullptr,                                    0, nullptr},
    {K::kOnOff,       "MonitorTrigger", {200, 340}, {100,  20}, "monitor",               nullptr,              nullptr,         nullptr,                                    0, tipMonitor},
    {K::kOnOff,       "LinkChannels",   {735, 340}, { 60,  20}, "link",                  nullptr,              nullptr,         nullptr,                                    0, tipLink},
    {K::kStatus,      "SideChainStatus",{100, 340}, { 90,  20}, "not_active_active",     nullptr,              nullptr,         nullptr,                                    0, tipSideChain},
    {K::kOnOff,       "SuppressClicks", {495, 340}, {140,  20}, "suppress_clicking",     nullptr,              nullptr,         nullptr,                                    0, tipSuppress},
    {K::kVSlider,     "AttackThresh",   {335,  58}, { 50, 281}, "slider_threshold_left", "slider_handle_left", kThresholdWheel, nullptr,                                    0, tipAttackThresh},
    {K::kVSlider,     "ReleaseThresh",  {415,  58}, { 50, 281}, "slider_threshold_left", "slider_handle_left", kThresholdWheel, nullptr,                                    0, tipReleaseThreshSlider},
    {K::kOnOff,       "Bypass",         {145,   5}, { 80,  20}, "bypass",                nullptr,              nullptr,         nullptr,                                    0, tipBypass},
    {K::kGateMeter,   "MinGate",        {745,  65}, { 15, 265}, "vu_gate",               "vu_gate_back",       nullptr,         nullptr,                                    0, tipGateMeter},
    {K::kGateMeter,   "MaxGate",        {770,  65}, { 15, 265}, "vu_gate",               "vu_gate_back",       nullptr,         nullptr,                                    0, tipGateMeter},
    {K::kLevelMeter,  "MinInput",       {555,   7}, {100,   4}, "vu_h_blue",             "vu_h_black",         nullptr,         nullptr,                                    0, tipLevelMeter},
    {K::kLevelMeter,  "MaxInput",       {555,  11}, {100,   4}, "vu_h_blue",             "vu_h_black",         nullptr,         nullptr,                                    0, tipLevelMeter},
    {K::kLevelMeter,  "MinOutput",      {555,  15}, {100,   4}, "vu_h_gray",             "vu_h_black",         nullptr,         nullptr,                                    0, tipLevelMeter},
    {K::kLevelMeter,  "MaxOutput",      {555,  19}, {100,   4}, "vu_h_gray",             "vu_h_black",         nullptr,         nullptr,                                    0, tipLevelMeter},
    {K::kKick,        "Undo",           {670,   5}, { 20,  20}, "undo",                  nullptr,              nullptr,         nullptr,                                    0, tipUndo},
    {K::kKick,        "Redo",           {695,   5}, { 20,  20}, "redo",                  nullptr,              nullptr,         nullptr,                                    0, tipRedo},
    {K::kOnOff,       "SyncHoldOpen",   {550, 243}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncDelayAtt",   {465, 388}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncForceRel",   {550, 388}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncHoldClosed", {625, 388}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncLookahead",  {325, 388}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncScroll",     { 65, 388}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kPatternField,"SkipPattern",    {745, 417}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                    0, tipSkipPattern},
    {K::kKick,        "PreviousPattern",{740, 443}, { 20,  20}, "prev",                  nullptr,              nullptr,         nullptr,                                    0, tipPrevPattern},
    {K::kKick,        "NextPattern",    {770, 443}, { 20,  20}, "next",                  nullptr,              nullptr,         nullptr,                                    0, tipNextPattern},
    {K::kContainer,   nullptr,          { 22,  65}, {288, 265}, nullptr,                 nullptr,              nullptr,         "scope1",                                   0, nullptr},
    {K::kContainer,   nullptr,          { 22,  65}, {288, 265}, nullptr,                 nullptr,              nullptr,         "scope2",                                   0, nullptr},
    {K::kSwitch,      "ThresholdsLocked",{22,  65}, {288, 267}, nullptr,                 nullptr,              nullptr,         "scope_thresh_rel,dummy",                  10, nullptr},
    {K::kContainer,   nullptr,          { 22,  65}, {288, 267}, nullptr,                 nullptr,              nullptr,         "scope_sliders",                            0, nullptr},
    {K::kSplash,      nullptr,          {240,   5}, { 80,  20}, "about",                 "splash",             nullptr,         nullptr,                                    0, nullptr},
    {K::kOnOff,       "ThresholdsLocked",{ 0,   0}, {  0,   0}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, nullptr},
};

// The scope: one column per history point, and the lines that can be dragged over it.
constexpr ViewRow kScopeMaxColumns[] = {
    {K::kScopeColumn, "~Max%03dVu",     {  0,   0}, {  1, 265}, "vu_scope_max",          nullptr,              nullptr,         nullptr,                                    0, nullptr},
};
// Like kScopeMaxColumns, this is a single row that its template, scope2, repeats kScopeColumnCount
// times. Its tag is the format historyMinKey fills with a column number; historyMinKey (7) gives
// "~Min007Vu", which controlTags pairs with kTagHistoryMinFirst + 7. At 288 columns of 1 pixel
// each, the columns span the 288-wide template.
constexpr ViewRow kScopeMinColumns[] = {
    {K::kScopeColumn, "~Min%03dVu",     {  0,   0}, {  1, 265}, "vu_scope_min",          nullptr,              nullptr,         nullptr,                                    0, nullptr},
};
// Both rows span the whole scope. The TimeBar slider has no background and moves the 1 x 265
// time_bar handle sideways, and the AttackThresh slider moves the 288 x 2 range_bar line up and
// down. The root view places this template after the ThresholdsLocked switch, so in drawing order
// it lies above the release line.
constexpr ViewRow kScopeSliders[] = {
    {K::kHSlider,     "TimeBar",        {  0,   0}, {288, 265}, nullptr,                 "time_bar",           "0.1",           nullptr,                                    0, nullptr},
    {K::kVSlider,     "AttackThresh",   {  0,   0}, {288, 267}, nullptr,                 "range_bar",          kThresholdWheel, nullptr,                                    0, tipAttackThresh},
};
// Reached through the ThresholdsLocked switch, whose list pairs scope_thresh_rel with dummy, a 0 x
// 0 template without children. The release line therefore appears in one state and is absent in
// the other. Its handle, hyst_bar, is drawn from the hdotted_wide file, while the attack line's
// range_bar uses hbar_wide.
constexpr ViewRow kScopeReleaseLine[] = {
    {K::kVSlider,     "ReleaseThresh",  {  0,   0}, {288, 267}, nullptr,                 "hyst_bar",           kThresholdWheel, nullptr,                                    0, tipReleaseThresh},
};
// A single kEmpty row sized 0 x 0. duck_labels_empty uses it where the other label templates use
// kNone, so that template holds one child instead of none.
constexpr ViewRow kNothing[] = {
    {K::kEmpty,       nullptr,          {  0,   0}, {  0,   0}, nullptr,                 nullptr,              nullptr,         nullptr,                                    0, nullptr},
};

// The attack and release groups; duck mode swaps them left for right.
constexpr ViewRow kRegControls[] = {
    {K::kShapeMenu,   "AttackShape",    { 10, 167}, { 65,  20}, "envelope",              nullptr,              nullptr,         nullptr,                                    0, tipAttackShape},
    {K::kShapeMenu,   "ReleaseShape",   { 85, 167}, { 65,  20}, "envelope",              nullptr,              nullptr,         nullptr,                                    0, tipReleaseShape},
    {K::kSwitch,      "AttackShape",    { 20, 120}, { 60,  40}, nullptr,                 nullptr,              nullptr,         kAttPictures,                              50, nullptr},
    {K::kSwitch,      "ReleaseShape",   { 80, 120}, { 60,  40}, nullptr,                 nullptr,              nullptr,         kRelPictures,                              50, nullptr},
    {K::kOnOff,       "SyncAttack",     { 60,   3}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncRelease",    {140,   3}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kSwitch,      "SyncAttack",     { 10,  25}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_att,note_att",                      120, nullptr},
    {K::kSwitch,      "SyncRelease",    { 90,  25}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_rel,note_rel",                      120, nullptr},
};
// The same eight views as kRegControls, with left and right swapped. The menus sit at 10 and 85,
// the pictures at 20 and 80, the time/note switches at 10 and 90, and the "S" buttons at 60 and
// 140, each view taking the other side. The Duck switch at (485, 35) picks between reg_controls
// and duck_controls, and only duck_controls draws the duck_label_5 background behind them.
constexpr ViewRow kDuckControls[] = {
    {K::kShapeMenu,   "AttackShape",    { 85, 167}, { 65,  20}, "envelope",              nullptr,              nullptr,         nullptr,                                    0, tipAttackShape},
    {K::kShapeMenu,   "ReleaseShape",   { 10, 167}, { 65,  20}, "envelope",              nullptr,              nullptr,         nullptr,                                    0, tipReleaseShape},
    {K::kSwitch,      "AttackShape",    { 80, 120}, { 60,  40}, nullptr,                 nullptr,              nullptr,         kAttPictures,                              50, nullptr},
    {K::kSwitch,      "ReleaseShape",   { 20, 120}, { 60,  40}, nullptr,                 nullptr,              nullptr,         kRelPictures,                              50, nullptr},
    {K::kSwitch,      "SyncRelease",    { 10,  25}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_rel,note_rel",                      120, nullptr},
    {K::kSwitch,      "SyncAttack",     { 90,  25}, { 60,  60}, nullptr,                 nullptr,              nullptr,         "time_att,note_att",                      120, nullptr},
    {K::kOnOff,       "SyncRelease",    { 60,   3}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
    {K::kOnOff,       "SyncAttack",     {140,   3}, { 20,  20}, "S",                     nullptr,              nullptr,         nullptr,                                    0, tipSync},
};

// The Paste button shown while copyToB is visible, with the copyToB bitmap and tipCopyAToB. The
// kCopyToA row differs only in bitmap and tooltip; both send the Paste tag, and the AB switch
// decides which template is visible.
constexpr ViewRow kCopyToB[] = {
    {K::kKick,        "Paste",          {  0,   0}, { 20,  20}, "copyToB",               nullptr,              nullptr,         nullptr,                                    0, tipCopyAToB},
};
// The copyToA counterpart of kCopyToB. It matches kCopyToB in place and size so the switch can
// trade one for the other in the same 20 x 20 spot.
constexpr ViewRow kCopyToA[] = {
    {K::kKick,        "Paste",          {  0,   0}, { 20,  20}, "copyToA",               nullptr,              nullptr,         nullptr,                                    0, tipCopyBToA},
};

// A time in milliseconds (seconds for scroll): unit picture, knob, value field.
constexpr ViewRow kTimeAtt[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "AttackTime",     {  0,   0}, { 60,  60}, "knob1",                 nullptr,              "0.025",         nullptr,                                   0, tipAttackTime},
    {K::kField,       "AttackTime",     { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipAttackTime},
};
// Laid out like kTimeAtt: a 22 x 22 msec picture at (20, 30), the 60 x 60 knob filling the
// template, and a 40 x 16 field at (10, 17). In drawing order the field lies over the knob and the
// knob over the picture. The wheel value is 0.025, as for attack.
constexpr ViewRow kTimeRel[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "ReleaseTime",    {  0,   0}, { 60,  60}, "knob1",                 nullptr,              "0.025",         nullptr,                                   0, tipReleaseTime},
    {K::kField,       "ReleaseTime",    { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipReleaseTime},
};
// The open-hold time, with knob1 and a wheel value of 0.05, twice the attack and release value.
constexpr ViewRow kTimeHoldOpen[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "HoldOpenTime",   {  0,   0}, { 60,  60}, "knob1",                 nullptr,              "0.05",          nullptr,                                   0, tipHoldOpen},
    {K::kField,       "HoldOpenTime",   { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipHoldOpen},
};
// Uses knob2. Three slots, HoldClosed, DelayAtt and ForceRel, take knob2 here and the special
// slider bitmaps in their note forms; the others take knob1 and the plain note slider.
constexpr ViewRow kTimeHoldClosed[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "HoldClosedTime", {  0,   0}, { 60,  60}, "knob2",                 nullptr,              "0.05",          nullptr,                                   0, tipHoldClosed},
    {K::kField,       "HoldClosedTime", { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipHoldClosed},
};
// The attack delay in milliseconds, one of the three knob2 slots, with a wheel value of 0.05.
constexpr ViewRow kTimeDelayAtt[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "DelayAttTime",   {  0,   0}, { 60,  60}, "knob2",                 nullptr,              "0.05",          nullptr,                                   0, tipDelayAtt},
    {K::kField,       "DelayAttTime",   { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipDelayAtt},
};
// The knob2 time form of the forced release. Its views use tipForceRelTime, not the note form's
// text.
constexpr ViewRow kTimeForceRel[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "ForceRelTime",   {  0,   0}, { 60,  60}, "knob2",                 nullptr,              "0.05",          nullptr,                                   0, tipForceRelTime},
    {K::kField,       "ForceRelTime",   { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipForceRelTime},
};
// The lookahead in milliseconds, on knob1, with tipLookaheadTime on both the knob and the field.
constexpr ViewRow kTimeLookahead[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "msec",                  nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "LookaheadTime",  {  0,   0}, { 60,  60}, "knob1",                 nullptr,              "0.05",          nullptr,                                   0, tipLookaheadTime},
    {K::kField,       "LookaheadTime",  { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipLookaheadTime},
};
// The only time template whose 22 x 22 unit picture is "sec". Otherwise it matches the others:
// knob1 with a wheel value of 0.05.
constexpr ViewRow kTimeScroll[] = {
    {K::kUnitPicture, nullptr,          { 20,  30}, { 22,  22}, "sec",                   nullptr,              nullptr,         nullptr,                                   0, nullptr},
    {K::kTimeKnob,    "ScrollTime",     {  0,   0}, { 60,  60}, "knob1",                 nullptr,              "0.05",          nullptr,                                   0, tipScroll},
    {K::kField,       "ScrollTime",     { 10,  17}, { 40,  16}, nullptr,                 nullptr,              nullptr,         nullptr,                                   0, tipScroll},
};

// The same time as a note value: note slider, then note menu (one template has them the other way).
constexpr ViewRow kNoteAtt[] = {
    {K::kCustomSlider, "AttackNotes",    {  0,  35}, { 60,  20}, "slider_notes",          "slider_notes_handle", kNoteWheel,      nullptr,                                   0, tipAttackTime},
    {K::kNoteMenu,    "AttackNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipAttackTime},
};
// A 60 x 20 slider at y 35, under a 40 x 20 menu at (10, 5) drawn on bg_notes. Both carry
// tipReleaseTime, so the note form shows the same tooltip as time_rel.
constexpr ViewRow kNoteRel[] = {
    {K::kCustomSlider, "ReleaseNotes",   {  0,  35}, { 60,  20}, "slider_notes",          "slider_notes_handle", kNoteWheel,      nullptr,                                   0, tipReleaseTime},
    {K::kNoteMenu,    "ReleaseNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipReleaseTime},
};
// The note form of the open hold, using the plain slider_notes bitmaps and tipHoldOpen.
constexpr ViewRow kNoteHoldOpen[] = {
    {K::kCustomSlider, "HoldOpenNotes",  {  0,  35}, { 60,  20}, "slider_notes",          "slider_notes_handle", kNoteWheel,      nullptr,                                   0, tipHoldOpen},
    {K::kNoteMenu,    "HoldOpenNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipHoldOpen},
};
// Uses the special slider and handle bitmaps, like the other two knob2 slots, with tipHoldClosed
// on both views.
constexpr ViewRow kNoteHoldClosed[] = {
    {K::kCustomSlider, "HoldClosedNotes", {  0,  35}, { 60,  20}, "slider_notes_special",  "slider_special_handle", kNoteWheel,      nullptr,                                   0, tipHoldClosed},
    {K::kNoteMenu,    "HoldClosedNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipHoldClosed},
};
// Uses the special slider bitmaps. The menu (y 5 to 25) and the slider (y 35 to 55) do not
// overlap, so their order changes only which one is drawn first.
constexpr ViewRow kNoteDelayAtt[] = {
    {K::kNoteMenu,    "DelayAttNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipDelayAtt},
    {K::kCustomSlider, "DelayAttNotes",  {  0,  35}, { 60,  20}, "slider_notes_special",  "slider_special_handle", kNoteWheel,      nullptr,                                   0, tipDelayAtt},
};
// The only note template whose views take tipForceRelNotes; its time form uses tipForceRelTime.
constexpr ViewRow kNoteForceRel[] = {
    {K::kCustomSlider, "ForceRelNotes",  {  0,  35}, { 60,  20}, "slider_notes_special",  "slider_special_handle", kNoteWheel,      nullptr,                                   0, tipForceRelNotes},
    {K::kNoteMenu,    "ForceRelNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipForceRelNotes},
};
// The note form of the lookahead, whose tooltip is tipLookaheadNotes rather than the time form's
// text.
constexpr ViewRow kNoteLookahead[] = {
    {K::kCustomSlider, "LookaheadNotes", {  0,  35}, { 60,  20}, "slider_notes",          "slider_notes_handle", kNoteWheel,      nullptr,                                   0, tipLookaheadNotes},
    {K::kNoteMenu,    "LookaheadNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipLookaheadNotes},
};
// The note form of the scope's scrolling speed, sharing tipScroll with time_scroll.
constexpr ViewRow kNoteScroll[] = {
    {K::kCustomSlider, "ScrollNotes",    {  0,  35}, { 60,  20}, "slider_notes",          "slider_notes_handle", kNoteWheel,      nullptr,                                   0, tipScroll},
    {K::kNoteMenu,    "ScrollNotesMenu", { 10,   5}, { 40,  20}, "bg_notes",              nullptr,              nullptr,         nullptr,                                   0, tipScroll},
};

// An empty child list for templates that draw only a background. dummy also has no background, so
// it shows nothing at all.
constexpr std::span<const ViewRow> kNone {};

// Every template named in a switch list or container above has a row here. Only scope1 and scope2
// give a column count, which repeats their one child, and only those two have mouse set to false.
// Adding a row means raising kTemplateCount: a std::array rejects extra rows and fills any missing
// rows with nulls and zeros.
constexpr std::array<TemplateRow, kTemplateCount> kTemplates {{
    // name                  size         background       mouse  children           columns
    {"view",                 {810, 480}, "background",     true,  kRootViews,        0},
    {"scope1",               {288, 265}, nullptr,          false, kScopeMaxColumns,  kScopeColumnCount},
    {"scope2",               {288, 265}, nullptr,          false, kScopeMinColumns,  kScopeColumnCount},
    {"scope_sliders",        {288, 267}, nullptr,          true,  kScopeSliders,     0},
    {"scope_thresh_rel",     {288, 267}, nullptr,          true,  kScopeReleaseLine, 0},
    {"dummy",                {  0,   0}, nullptr,          true,  kNone,             0},
    {"duck_labels_empty",    { 70,  16}, nullptr,          true,  kNothing,          0},
    {"duck_labels_1",        { 70,  16}, "duck_label_1",   true,  kNone,             0},
    {"duck_labels_2",        {320,  16}, "duck_label_2",   true,  kNone,             0},
    {"duck_labels_3",        { 16,  50}, "duck_label_3",   true,  kNone,             0},
    {"duck_labels_4",        { 16,  50}, "duck_label_4",   true,  kNone,             0},
    {"reg_controls",         {160, 200}, nullptr,          true,  kRegControls,      0},
    {"duck_controls",        {160, 200}, "duck_label_5",   true,  kDuckControls,     0},
    {"copyToB",              { 20,  20}, nullptr,          true,  kCopyToB,          0},
    {"copyToA",              { 20,  20}, nullptr,          true,  kCopyToA,          0},
    {"att_linear_db",        { 60,  45}, "att_linear_db",  true,  kNone,             0},
    {"att_ez_lo_hi",         { 60,  45}, "att_ez_lo_hi",   true,  kNone,             0},
    {"att_ez_hi",            { 60,  45}, "att_ez_hi",      true,  kNone,             0},
    {"att_ez_lo",            { 60,  45}, "att_ez_lo",      true,  kNone,             0},
    {"rel_linear_db",        { 60,  45}, "rel_linear_db",  true,  kNone,             0},
    {"rel_ez_lo_hi",         { 60,  45}, "rel_ez_lo_hi",   true,  kNone,             0},
    {"rel_ez_hi",            { 60,  45}, "rel_ez_hi",      true,  kNone,             0},
    {"rel_ez_lo",            { 60,  45}, "rel_ez_lo",      true,  kNone,             0},
    {"time_att",             { 60,  60}, nullptr,          true,  kTimeAtt,          0},
    {"time_rel",             { 60,  60}, nullptr,          true,  kTimeRel,          0},
    {"time_hold_open",       { 60,  60}, nullptr,          true,  kTimeHoldOpen,     0},
    {"time_hold_closed",     { 60,  60}, nullptr,          true,  kTimeHoldClosed,   0},
    {"time_delay_att",       { 60,  60}, nullptr,          true,  kTimeDelayAtt,     0},
    {"time_force_release",   { 60,  60}, nullptr,          true,  kTimeForceRel,     0},
    {"time_lookahead",       { 60,  60}, nullptr,          true,  kTimeLookahead,    0},
    {"time_scroll",          { 60,  60}, nullptr,          true,  kTimeScroll,       0},
    {"note_att",             { 60,  60}, nullptr,          true,  kNoteAtt,          0},
    {"note_rel",             { 60,  60}, nullptr,          true,  kNoteRel,          0},
    {"note_hold_open",       { 60,  60}, nullptr,          true,  kNoteHoldOpen,     0},
    {"note_hold_closed",     { 60,  60}, nullptr,          true,  kNoteHoldClosed,   0},
    {"note_delay_att",       { 60,  60}, nullptr,          true,  kNoteDelayAtt,     0},
    {"note_force_release",   { 60,  60}, nullptr,          true,  kNoteForceRel,     0},
    {"note_lookahead",       { 60,  60}, nullptr,          true,  kNoteLookahead,    0},
    {"note_scroll",          { 60,  60}, nullptr,          true,  kNoteScroll,       0},
}};
// clang-format on

static_assert (std::size (kRootViews) == 60, "the editor's root view has 60 children");

} // namespace

// The span views the static table, so it stays valid for the whole run. Its first row, "view", is
// the 810 x 480 root, the same size as the background bitmap it draws.
std::span<const TemplateRow> templateTable()
{
    return kTemplates;
}

} // namespace Resource
