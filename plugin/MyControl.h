// The editor's custom horizontal slider: VSTGUI's slider with its own mouse-wheel rule.
#pragma once

#include "vstgui/lib/controls/cslider.h"

namespace VSTGUI
{

class MyControl : public CHorizontalSlider
{
public:
    explicit MyControl (const CRect& size);
    ~MyControl() override;

    // Sums both wheel axes, so a plain up-and-down wheel moves it, and consumes every wheel event.
    void onMouseWheelEvent (MouseWheelEvent& event) override;
};

} // namespace VSTGUI
