// The X11 backend: a child window (xcb) of the host's window, drawn through a cairo xcb surface.
// It starts no thread: the embedder hands its connection's descriptor to the host's run loop and
// calls processEvents and tick from there.
#pragma once

#include "../../cframe.h"
#include "../iplatformframe.h"

#include <memory>

namespace VSTGUI
{

class X11Frame : public IPlatformFrame
{
public:
    // Opens its own display connection and a child window of parent sized to the frame at the
    // scale factor; null when the display or the window cannot be had.
    static std::unique_ptr<X11Frame> create (CFrame* frame, uint32 parentWindow,
                                             double scaleFactor);
    ~X11Frame() override; // closes the frame, the window and the connection

    void invalidRect (const CRect& rect) override;
    uint64_t getTicks() const override;
    double getScaleFactor() const override { return scale; }

    // The connection's descriptor, readable when events wait.
    int getFileDescriptor() const;
    // Handles every queued event.
    void processEvents();
    // Idle of the frame (timers, fades, tooltips), then drawing of what changed.
    void tick();
    // Draws everything now.
    void redraw();

private:
    X11Frame() = default;
    struct Impl;
    std::unique_ptr<Impl> impl;
    CFrame* frame{nullptr};
    double scale{1.};
};

// The folder of the module this code is linked into, and a file in its bundle's Resources.
std::string getModuleResourcePath (const char* fileName);

} // namespace VSTGUI
