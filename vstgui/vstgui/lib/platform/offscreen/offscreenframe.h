// The headless backend: a frame drawn into a cairo image surface at scale 1 or 2, on a clock set by
// hand.
#pragma once

#include "../../cframe.h"
#include "../iplatformframe.h"
#include <string>

namespace VSTGUI
{

class OffscreenFrame : public IPlatformFrame
{
public:
    // Opens the frame on this backend; the frame must outlive it or be closed first.
    OffscreenFrame (CFrame* frame, double scaleFactor);
    ~OffscreenFrame() override;

    void invalidRect (const CRect& rect) override;
    uint64_t getTicks() const override { return ticks; }
    double getScaleFactor() const override { return scale; }

    // Moves the clock on in steps of about one display refresh, running the frame's idle each step.
    void advance (uint32 ms);

    // Draws the whole frame; the pixels stay until the next render.
    bool render();
    int32 getPixelWidth() const { return width; }
    int32 getPixelHeight() const { return height; }
    // Premultiplied ARGB of one device pixel (0 outside).
    uint32 getPixel (int32 x, int32 y) const;
    bool writePNG (const std::string& path) const;
    // Convenience input in frame coordinates.
    void click (const CPoint& where, int32 buttons = kLButton);
    void drag (const CPoint& from, const CPoint& to, int32 steps = 4, int32 buttons = kLButton);
    bool wheel (const CPoint& where, double deltaX, double deltaY, Modifiers modifiers = {});
    void hover (const CPoint& where);

    static constexpr uint32 kIdleStepMs = 16;

private:
    CFrame* frame;
    double scale;
    int32 width;
    int32 height;
    void* surface{nullptr}; // cairo_surface_t*
    uint64_t ticks{1000};
    CRect dirty;
};

} // namespace VSTGUI
