// Stand-in for VSTGUI's event types: the mouse-wheel event, keys and keyboard modifiers.
#pragma once

#include "cpoint.h"

namespace VSTGUI
{

enum class ModifierKey : uint32
{
    Shift = 1 << 0,
    Alt = 1 << 1,
    Control = 1 << 2,
    Super = 1 << 3,
};

struct Modifiers
{
    Modifiers() = default;
    explicit Modifiers (uint32 bits) : data (bits) {}
    bool has (ModifierKey k) const { return (data & static_cast<uint32> (k)) != 0; }
    bool empty() const { return data == 0; }
    void add (ModifierKey k) { data |= static_cast<uint32> (k); }
    void clear() { data = 0; }

    uint32 data{0};
};

struct MouseWheelEvent
{
    CPoint mousePosition;
    double deltaX{0.};
    double deltaY{0.};
    Modifiers modifiers;
    bool consumed{false};
};

// Keys as the old keyboard API delivers them: a character or a virtual key.
enum VirtualKey : uint8_t
{
    VKEY_NONE = 0,
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_RETURN,
    VKEY_ESCAPE,
    VKEY_LEFT,
    VKEY_RIGHT,
    VKEY_UP,
    VKEY_DOWN,
    VKEY_DELETE,
    VKEY_HOME,
    VKEY_END,
    VKEY_ENTER,
};

// Modifier bits of a key.
enum KeyModifier : uint8_t
{
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

struct VstKeyCode
{
    int32 character{0};
    uint8_t virt{0};
    uint8_t modifier{0};
};

} // namespace VSTGUI
