// Stand-in for VSTGUI's forward declarations and shared enums: only what this editor uses.
#pragma once

#include <cstdint>
#include <memory>

namespace VSTGUI
{

using CCoord = double;
using int32 = int32_t;
using uint32 = uint32_t;
using UTF8StringPtr = const char*;

// Forward declarations let headers name these classes through pointers and references without
// including their definitions.
class CPoint;
class CRect;
class CView;
class CViewContainer;
class CFrame;
class CDrawContext;
class CBitmap;
class CControl;
class IController;
class IControlListener;
class IViewListener;
class IUIDescription;
class UIDescription;
class UIAttributes;

// SharedPointer is plain std::shared_ptr here, so ownership follows standard reference counting.
template <typename T> using SharedPointer = std::shared_ptr<T>;

enum CMouseEventResult
{
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    kMouseEventNotImplemented,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// Mouse buttons and modifier keys held during a mouse event.
enum CButton : int32
{
    // Each value is its own bit, so buttons, modifiers and double-click combine in one int32; bit
    // 0 is unused. A left click with Shift held is kLButton | kShift = 2 | 16 = 18.
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
    kDoubleClick = 1 << 8,
};

class CButtonState
{
public:
    CButtonState (int32 s = 0) : state (s) {}
    // Masks off the buttons and the double-click bit: for the state 18 above this returns 16.
    int32 getModifierState() const { return state & (kShift | kControl | kAlt | kApple); }
    bool isLeftButton() const { return (state & kLButton) != 0; }
    bool isDoubleClick() const { return (state & kDoubleClick) != 0; }
    // Returns the raw masked bits, so the result is nonzero when any bit of the mask is set.
    int32 operator& (int32 mask) const { return state & mask; }
    bool operator== (const CButtonState& o) const { return state == o.state; }
    int32 get() const { return state; }

private:
    int32 state;
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText,
};

} // namespace VSTGUI
