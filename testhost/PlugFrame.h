// The host side of an editor window on Linux: a top-level X11 window to embed the plug-in's view
// in, and a plug frame that offers the host's run loop (Linux::IRunLoop) and takes resize requests.
#pragma once

#include "RunLoop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <string>
#include <vector>

#if SMTG_OS_LINUX

namespace TestHost
{

class PlugFrame : public Steinberg::IPlugFrame
{
public:
    explicit PlugFrame (RunLoop& loop) : runLoop (loop) {}
    virtual ~PlugFrame() = default;

    // Sizes the view asked for, in order.
    const std::vector<Steinberg::ViewRect>& resizeRequests() const { return requests; }

    tresult PLUGIN_API resizeView (Steinberg::IPlugView* view,
                                   Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    RunLoop& runLoop;
    std::vector<Steinberg::ViewRect> requests;
};

// A top-level window on the display of $DISPLAY, mapped at the screen's top-left corner.
class TopLevelWindow
{
public:
    TopLevelWindow (int width, int height);
    ~TopLevelWindow();
    TopLevelWindow (const TopLevelWindow&) = delete;
    TopLevelWindow& operator= (const TopLevelWindow&) = delete;

    bool ok() const { return window != 0; }
    uint32_t id() const { return window; }
    // The windows the plug-in made inside this one.
    std::vector<uint32_t> children() const;
    // The window's pixels as a PNG; false when they cannot be read.
    bool screenshot (const std::string& pngPath) const;
    // A rectangle's pixels as 0xRRGGBB, row by row; empty when they cannot be read.
    std::vector<uint32_t> pixels (int x, int y, int w, int h) const;
    // The size of a window on the server (0, 0 when unknown).
    std::pair<int, int> windowSize (uint32_t windowId) const;

private:
    void* connection{nullptr}; // xcb_connection_t*
    uint32_t window{0};
    int width;
    int height;
};

} // namespace TestHost

#endif
