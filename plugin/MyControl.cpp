// The custom slider's wheel handling.
#include "MyControl.h"

namespace VSTGUI
{

// Passes no listener, tag -1 and a zero handle offset; the UI description sets the attributes
// after creation.
MyControl::MyControl (const CRect& size)
    : CHorizontalSlider (size, nullptr, -1, 0, 1, nullptr, nullptr, CPoint (0, 0), kRight)
{
}

MyControl::~MyControl() = default;

void MyControl::onMouseWheelEvent (MouseWheelEvent& event)
{
    onMouseWheelEditing (this);
    double distance = event.deltaX + event.deltaY;
    if (!isStyleHorizontal())
        distance = -distance;
    if (isInverseStyle())
        distance = -distance;
    const float current = getValueNormalized();
    float step = getWheelInc() * static_cast<float> (distance);
    // With the zoom modifier held, each wheel notch moves a tenth as far.
    if (event.modifiers.has (kZoomModifier))
        step *= 0.1f;
    setValueNormalized (current + step);
    // Redraws and notifies only when the value actually moved.
    if (isDirty())
    {
        invalid();
        valueChanged();
    }
    event.consumed = true;
}

} // namespace VSTGUI
