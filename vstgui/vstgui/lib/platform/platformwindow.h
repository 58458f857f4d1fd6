// The editor's window inside a host's window, for the system the module is built for: an X11
// child window (linux/) or an HWND child window (win32/). The plug-in view above it only opens,
// redraws and closes it.
#pragma once

#include "../cframe.h"
#include "../events.h"
#include "iplatformframe.h"

#include "pluginterfaces/gui/iplugview.h"

#include <memory>
#include <string>

namespace VSTGUI
{

class PlatformWindow : public IPlatformFrame
{
public:
    // Closes the frame and the window and lets go of what it took from the host.
    ~PlatformWindow() override = default;

    // The host window type it embeds into (kPlatformTypeX11EmbedWindowID, kPlatformTypeHWND).
    static Steinberg::FIDString platformType();

    // A child of the host's parent window for the frame at the scale factor, drawing and taking
    // input at once; hostFrame gives what the system needs from the host (the run loop on X11).
    // Null when the window cannot be had.
    static std::unique_ptr<PlatformWindow> open (CFrame* frame, void* parent, double scaleFactor,
                                                 Steinberg::IPlugFrame* hostFrame);

    // Draws everything now.
    virtual void redraw() = 0;
};

// A file in the Resources folder of the bundle whose module this code is linked into, as UTF-8;
// empty when the module's path is unknown.
std::string getModuleResourcePath (const char* fileName);

} // namespace VSTGUI
