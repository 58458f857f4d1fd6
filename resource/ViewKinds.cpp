// The classes of the description and the attributes the views of one kind share.
#include "ViewKinds.h"

#include <array>
#include <cstddef>

namespace Resource
{
namespace
{

// clang-format off
constexpr Attribute kCommon[] = {
    {"opacity",        "1"},
    {"transparent",    "false"},
    {"mouse-enabled",  "true"},
    {"wants-focus",    "false"},
};

// Every switch container shares these; its animation-time comes from each row's fadeMs.
constexpr Attribute kSwitch[] = {
    {"animation-style",           "fade"},
    {"animation-timing-function", "linear"},
    {"background-color",          "~ TransparentCColor"},
};
constexpr Attribute kContainer[] = {
    {"background-color", "~ TransparentCColor"},
};
// Listed as a kind's own attributes, this overrides the common "mouse-enabled" of "true" for plain
// pictures.
constexpr Attribute kNoMouse[] = {
    {"mouse-enabled", "false"},
};

// Shared by all three slider kinds. Orientation is left to the own lists below, which are written
// after this one.
constexpr Attribute kSlider[] = {
    {"mode",                "use global"},
    {"reverse-orientation", "false"},
    {"draw-frame",          "false"},
    {"draw-back",           "false"},
    {"draw-value",          "false"},
    {"bitmap-offset",       "0, 0"},
    {"handle-offset",       "0, 0"},
    {"zoom-factor",         "1"},
};
constexpr Attribute kHorizontal[] = {
    {"orientation",         "horizontal"},
};
constexpr Attribute kVertical[] = {
    {"orientation",         "vertical"},
};

// Shared by both knob kinds, which differ only in the start angle and sweep given below.
constexpr Attribute kKnob[] = {
    {"sub-pixmaps",         "136"},
    {"height-of-one-image", "60"},
    {"knob-range",          "200"},
    {"value-inset",         "0"},
    {"inverse-bitmap",      "false"},
    {"zoom-factor",         "1"},
};
// A sweep from 120 degrees over 300 degrees, the same sweep the art's knob ring is drawn with.
constexpr Attribute kTimeKnob[] = {
    {"angle-start",         "120"},
    {"angle-range",         "300"},
};
// A start of 135 degrees plus a sweep of 270 degrees ends at 405, that is 45 degrees.
constexpr Attribute kFilterKnob[] = {
    {"angle-start",         "135"},
    {"angle-range",         "270"},
};

// The base for all three text-edit kinds. A value-precision of 2 shows values with two decimals.
constexpr Attribute kField[] = {
    {"font",                "~ NormalFont"},
    {"font-color",          "#f0f0f0"},
    {"text-alignment",      "center"},
    {"back-color",          "~ BlackCColor"},
    {"frame-color",         "~ GreyCColor"},
    {"transparent",         "true"},
    {"style-no-frame",      "false"},
    {"style-round-rect",    "true"},
    {"round-rect-radius",   "6"},
    {"frame-width",         "1"},
    {"style-shadow-text",   "false"},
    {"text-shadow-offset",  "1, 1"},
    {"value-precision",     "2"},
    {"style-doubleclick",   "true"},
};
// Overrides the rounded frame of kField: square corners and a frame width of 0.
constexpr Attribute kGainField[] = {
    {"style-round-rect",    "false"},
    {"frame-width",         "0"},
};
// Overrides five of kField's entries, so a pattern field is opaque, has white text, ignores double
// clicks and takes focus.
constexpr Attribute kPatternField[] = {
    {"style-round-rect",    "false"},
    {"font-color",          "~ WhiteCColor"},
    {"transparent",         "false"},
    {"style-doubleclick",   "false"},
    {"wants-focus",         "true"},
};

// The base for both menu kinds, which differ only in their frame.
constexpr Attribute kMenu[] = {
    {"font",                "~ NormalFont"},
    {"font-color",          "#f0f0f0"},
    {"text-alignment",      "center"},
    {"menu-popup-style",    "true"},
    {"menu-check-style",    "true"},
    {"back-color",          "~ TransparentCColor"},
    {"style-shadow-text",   "false"},
    {"wants-focus",         "true"},
};
// A shape menu has neither a frame nor rounded corners.
constexpr Attribute kShapeMenu[] = {
    {"style-no-frame",      "true"},
    {"style-round-rect",    "false"},
};
// A note menu gets a one-pixel light frame with rounded corners of radius 6.
constexpr Attribute kNoteMenu[] = {
    {"style-no-frame",      "false"},
    {"frame-width",         "1"},
    {"frame-color",         "#cdcdcd"},
    {"style-round-rect",    "true"},
    {"round-rect-radius",   "6"},
};

constexpr Attribute kOnOff[] = {
    {"wants-focus",         "true"},
};
constexpr Attribute kKick[] = {
    {"sub-pixmaps",         "0"},
    {"height-of-one-image", "20"},
};
constexpr Attribute kMeter[] = {
    {"decrease-step-value", "1"},
};
// Shared by the gate meter and the scope column; only the level meter uses the horizontal list.
constexpr Attribute kVerticalMeter[] = {
    {"orientation",         "vertical"},
    {"num-led",             "531"},
};
constexpr Attribute kHorizontalMeter[] = {
    {"orientation",         "horizontal"},
    {"num-led",             "201"},
};
constexpr Attribute kStatus[] = {
    {"sub-pixmaps",         "2"},
    {"height-of-one-image", "20"},
};
constexpr Attribute kSplash[] = {
    {"splash-origin",       "0, 0"},
    {"splash-size",         "810, 480"},
    {"animation-index",     "0"},
    {"animation-time",      "500"},
    {"min-value",           "0"},
    {"max-value",           "1"},
    {"default-value",       "0.5"},
};

using K = ViewKind;
// An empty list, for kinds that add nothing at a given layer.
constexpr std::span<const Attribute> kNone {};
// Row i must describe enum value i, because viewKind indexes by the enum value; the static_asserts
// below reject a table that breaks this. Only the slider, meter and splash kinds name an attribute
// for a second bitmap, so a row's bitmap2 is dropped for every other kind.
constexpr std::array<ViewKindRow, 22> kKinds {{
    // kind              class                     second bitmap     class's attributes  kind's own
    {K::kSwitch,       "UIViewSwitchContainer",  nullptr,          kSwitch,            kNone},
    {K::kContainer,    "CViewContainer",         nullptr,          kContainer,         kNone},
    {K::kPicture,      "CView",                  nullptr,          kNone,              kNoMouse},
    {K::kUnitPicture,  "CView",                  nullptr,          kNone,              kNone},
    {K::kEmpty,        "CView",                  nullptr,          kNone,              kNone},
    {K::kCustomSlider, "CustomHSlider",          "handle-bitmap",  kSlider,            kHorizontal},
    {K::kHSlider,      "CSlider",                "handle-bitmap",  kSlider,            kHorizontal},
    {K::kVSlider,      "CSlider",                "handle-bitmap",  kSlider,            kVertical},
    {K::kTimeKnob,     "CAnimKnob",              nullptr,          kKnob,              kTimeKnob},
    {K::kFilterKnob,   "CAnimKnob",              nullptr,          kKnob,              kFilterKnob},
    {K::kField,        "CTextEdit",              nullptr,          kField,             kNone},
    {K::kGainField,    "CTextEdit",              nullptr,          kField,             kGainField},
    {K::kPatternField, "CTextEdit",              nullptr,          kField,             kPatternField},
    {K::kShapeMenu,    "COptionMenu",            nullptr,          kMenu,              kShapeMenu},
    {K::kNoteMenu,     "COptionMenu",            nullptr,          kMenu,              kNoteMenu},
    {K::kOnOff,        "COnOffButton",           nullptr,          kOnOff,             kNone},
    {K::kKick,         "CKickButton",            nullptr,          kKick,              kNone},
    {K::kGateMeter,    "CVuMeter",               "off-bitmap",     kMeter,             kVerticalMeter},
    {K::kLevelMeter,   "CVuMeter",               "off-bitmap",     kMeter,             kHorizontalMeter},
    {K::kScopeColumn,  "CVuMeter",               "off-bitmap",     kMeter,             kVerticalMeter},
    {K::kStatus,       "CMovieBitmap",           nullptr,          kStatus,            kNone},
    {K::kSplash,       "CAnimationSplashScreen", "splash-bitmap",  kSplash,            kNone},
}};
// clang-format on

constexpr bool kindsInEnumOrder()
{
    // Runs at compile time; the first row whose kind does not equal its index fails the check.
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<std::size_t> (kKinds[i].kind) != i)
            return false;
    return true;
}
static_assert (kindsInEnumOrder(), "one row per view kind, in the enum's order");
// This count covers every kind only while kSplash stays the last enumerator. A kind inserted
// before kSplash raises its value and fails here.
static_assert (kKinds.size() == static_cast<std::size_t> (ViewKind::kSplash) + 1);

} // namespace

std::span<const Attribute> commonAttributes()
{
    // viewAttributes and writeTemplate apply these first, so both the kind's lists and the row's
    // values can override them.
    return kCommon;
}

const ViewKindRow& viewKind (ViewKind kind)
{
    // There is no range check, so kind must be one of the declared enumerators.
    return kKinds[static_cast<std::size_t> (kind)];
}

} // namespace Resource
