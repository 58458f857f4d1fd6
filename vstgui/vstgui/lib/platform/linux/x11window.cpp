// The editor's window on Linux: the X11 child window, driven by the host's run loop (its
// connection's descriptor and a ~60 Hz timer).
#include "../../../plugin-bindings/editorcore.h"
#include "../platformwindow.h"
#include "x11frame.h"

#include "base/source/fobject.h"

#include <cstring>
#include <new>

namespace VSTGUI
{

using namespace Steinberg;

namespace
{

// What the host's run loop calls. The host may hold references longer than the window; the
// window detaches itself first.
class RunLoopHandler : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    explicit RunLoopHandler (X11Frame* w) : window (w) {}
    void detach() { window = nullptr; }

    void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
    {
        if (window)
            window->processEvents();
    }
    void PLUGIN_API onTimer() override
    {
        if (window)
            window->tick();
    }

    OBJ_METHODS (RunLoopHandler, FObject)
    DEFINE_INTERFACES
    QUERY_INTERFACE (iid, obj, Linux::IEventHandler_iid, Linux::IEventHandler)
    QUERY_INTERFACE (iid, obj, Linux::ITimerHandler_iid, Linux::ITimerHandler)
    END_DEFINE_INTERFACES (FObject)
    REFCOUNT_METHODS (FObject)

private:
    ~RunLoopHandler() override = default;
    X11Frame* window;
};

class X11Window : public PlatformWindow
{
public:
    X11Window (CFrame* f, std::unique_ptr<X11Frame> w, Linux::IRunLoop* loop)
        : frame (f), window (std::move (w)), runLoop (loop)
    {
    }
    ~X11Window() override
    {
        if (handler)
        {
            runLoop->unregisterEventHandler (handler);
            runLoop->unregisterTimer (handler);
            handler->detach();
            handler->release();
        }
        // Every gesture ends while the views and the window still stand.
        if (frame->getPlatformFrame() == this)
            frame->close();
        window.reset();
    }

    bool start()
    {
        handler = new (std::nothrow) RunLoopHandler (window.get());
        if (!handler)
            return false;
        return runLoop->registerEventHandler (handler, window->getFileDescriptor()) == kResultOk &&
               runLoop->registerTimer (handler, EditorCore::kSyncIntervalMs) == kResultOk;
    }

    void invalidRect (const CRect& rect) override { window->invalidRect (rect); }
    uint64_t getTicks() const override { return window->getTicks(); }
    double getScaleFactor() const override { return window->getScaleFactor(); }
    void redraw() override { window->redraw(); }

private:
    CFrame* frame;
    std::unique_ptr<X11Frame> window;
    // Held as the frame answered it: the loop object itself is not asked for its interface
    // again, which a host need not answer.
    IPtr<Linux::IRunLoop> runLoop;
    RunLoopHandler* handler{nullptr};
};

} // namespace

FIDString PlatformWindow::platformType()
{
    return kPlatformTypeX11EmbedWindowID;
}

std::unique_ptr<PlatformWindow> PlatformWindow::open (CFrame* frame, void* parent,
                                                      double scaleFactor, IPlugFrame* hostFrame)
{
    FUnknownPtr<Linux::IRunLoop> runLoop (hostFrame);
    if (!runLoop)
        return nullptr; // without the host's loop nothing would ever reach the window
    auto x11 = X11Frame::create (frame, static_cast<uint32> (reinterpret_cast<uintptr_t> (parent)),
                                 scaleFactor);
    if (!x11)
        return nullptr;
    auto window = std::make_unique<X11Window> (frame, std::move (x11), runLoop);
    if (!window->start())
        return nullptr;
    return window;
}

} // namespace VSTGUI
