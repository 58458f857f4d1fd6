// The narrow backend a frame draws and keeps time through: an X11 window or an offscreen surface.
#pragma once

#include "../crect.h"

namespace VSTGUI
{

class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() = default;
    // Asks for the rectangle (frame coordinates) to be drawn again soon.
    virtual void invalidRect (const CRect& rect) = 0;
    // Milliseconds of a monotonic clock (the offscreen backend's is set by hand).
    virtual uint64_t getTicks() const = 0;
    virtual double getScaleFactor() const = 0;
};

} // namespace VSTGUI
