// The editor's templates and views as rows: what the description generator writes out.
#pragma once

#include <cstddef>
#include <span>

namespace Resource
{

struct Point
{
    int x;
    int y;
};

// A view's class together with the attributes it shares with its kind (ViewKinds.cpp).
enum class ViewKind
{
    kSwitch,       // UIViewSwitchContainer: templates, switching control, fade time
    kContainer,    // CViewContainer built from a template
    kPicture,      // CView showing a bitmap, no mouse
    kUnitPicture,  // CView showing a unit bitmap
    kEmpty,        // CView of nothing
    kCustomSlider, // "CustomHSlider", horizontal
    kHSlider,      // CSlider, horizontal
    kVSlider,      // CSlider, vertical
    kTimeKnob,     // CAnimKnob turning from 120 degrees through 300
    kFilterKnob,   // CAnimKnob turning from 135 degrees through 270
    kField,        // CTextEdit, rounded and transparent
    kGainField,    // CTextEdit on the note background, square, no frame
    kPatternField, // CTextEdit on the note background, opaque, edits on a single click
    kShapeMenu,    // COptionMenu on the envelope bitmap
    kNoteMenu,     // COptionMenu on the note background
    kOnOff,        // COnOffButton
    kKick,         // CKickButton
    kGateMeter,    // CVuMeter, vertical
    kLevelMeter,   // CVuMeter, horizontal
    kScopeColumn,  // CVuMeter, vertical, one scope column
    kStatus,       // CMovieBitmap
    kSplash,       // CAnimationSplashScreen
};

struct ViewRow
{
    ViewKind kind;
    const char* tag; // control tag; for a switch the control it follows
    Point origin;
    Point size;
    const char* bitmap;    // nullptr: none
    const char* bitmap2;   // handle, off or splash bitmap
    const char* wheel;     // "wheel-inc-value"; nullptr: not given
    const char* templates; // switch: its templates in order; container: its template
    int fadeMs;            // switch: fade time
    const char* tooltip;   // nullptr: none
};

struct TemplateRow
{
    const char* name;
    Point size;
    const char* background; // nullptr: none
    bool mouse;
    std::span<const ViewRow> children;
    int columns; // > 0: each child once per column c, shifted right by c, its tag formatted with c
};

constexpr std::size_t kTemplateCount = 39;
constexpr Point kEditorSize{810, 480};

std::span<const TemplateRow> templateTable();

} // namespace Resource
