// The Windows test host's editor window and its command loop.
#include "WindowHost.h"
#include "TestHost.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

namespace Steinberg
{
// Defines the interface ID of IPlugViewContentScaleSupport in this translation unit, so that the
// FUnknownPtr query in scale() has an iid to compare against.
DEF_CLASS_IID (IPlugViewContentScaleSupport)
} // namespace Steinberg

namespace TestHost
{

using namespace Steinberg;

namespace
{

// Size in pixels of the top-level window before any view asks to be resized.
constexpr int kInitialWidth = 810, kInitialHeight = 480;
constexpr const wchar_t* kWindowClass = L"KlarvineTestHostWindow";

// The host's frame: a view's resize request resizes the top-level window.
class WindowFrame : public IPlugFrame
{
public:
    // The frame keeps only the handle; the window it names outlives every view that is given this
    // frame.
    explicit WindowFrame (HWND w) : window (w) {}
    virtual ~WindowFrame() = default;

    // Called by the view when it wants another size; the whole borderless popup is resized, so its
    // client area gets exactly the requested width and height.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (!view || !size)
            return kInvalidArgument;
        // SWP_NOMOVE and SWP_NOZORDER keep the window at the screen's corner and in its stacking
        // place, and SWP_NOACTIVATE leaves keyboard focus where it is.
        SetWindowPos (window, nullptr, 0, 0, size->getWidth(), size->getHeight(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The view learns its new size only after the window has changed, and its answer becomes
        // resizeView's answer.
        return view->onSize (size);
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) ||
            FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The frame is a plain member of WindowHost, so no reference count is kept; both calls just
    // answer 1.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    HWND window;
};

// The Space presses the host's window got, as a host that starts playback on Space counts them.
int spacePresses = 0;

// Window procedure of the host's top-level window; messages it does not handle itself go to
// DefWindowProcW.
LRESULT CALLBACK topLevelProc (HWND h, UINT message, WPARAM w, LPARAM l)
{
    switch (message)
    {
    case WM_KEYDOWN:
        // Bit 30 of lParam is the previous key state, which is 1 when the press is an auto-repeat
        // of a key already held down.
        if (w == VK_SPACE && (l & (1 << 30)) == 0) // not a repeat
            ++spacePresses;
        // Every key press is consumed here, whether or not it is Space.
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    {
        // As Windows itself does, the wheel goes to the window under the mouse.
        POINT p{static_cast<short> (LOWORD (l)), static_cast<short> (HIWORD (l))};
        // Wheel messages carry screen coordinates, sign-extended by the short casts above so
        // negative positions survive; they must become client coordinates before the hit test.
        ScreenToClient (h, &p);
        // ChildWindowFromPoint answers the parent itself when the point is over no child, and null
        // when the point is outside the window; both cases drop the wheel.
        HWND child = ChildWindowFromPoint (h, p);
        if (child && child != h)
            return SendMessageW (child, message, w, l);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased without painting it, so the class's black brush is
        // never drawn over the editor.
        return 1;
    case WM_CLOSE:
        // Returning 0 without calling DefWindowProcW keeps the window from being destroyed.
        return 0; // the command "quit" ends the host, not the window's close box
    default:
        return DefWindowProcW (h, message, w, l);
    }
}

// Lines from standard input, read on a thread of their own; the event is set while lines wait.
class CommandReader
{
public:
    // A manual-reset event that starts unsignaled: it stays set for as long as lines wait, so
    // every wait on it returns at once until next() finds the queue empty.
    CommandReader() : ready (CreateEventW (nullptr, TRUE, FALSE, nullptr))
    {
        reader = std::thread (
            [this]
            {
                // fgets reads at most 511 characters, so a longer input line arrives as several
                // pieces, each queued as a separate command.
                char buffer[512];
                while (std::fgets (buffer, sizeof buffer, stdin))
                {
                    std::string line (buffer);
                    // Strips both \n and \r, so input with CRLF line endings gives the same
                    // commands.
                    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                        line.pop_back();
                    push (line);
                }
                // The end of input becomes a queued "quit", so the command loop ends as it does on
                // an explicit quit.
                push ("quit");
            });
        reader.detach(); // blocked in fgets at exit; the process ends it
    }
    HANDLE event() const { return ready; }
    // Hands out the oldest waiting line, or answers false; the event is reset under the same mutex
    // that push() holds while setting it, so a line pushed in between cannot leave the event
    // unset.
    bool next (std::string& line)
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (lines.empty())
        {
            ResetEvent (ready);
            return false;
        }
        line = lines.front();
        lines.pop_front();
        return true;
    }

private:
    void push (const std::string& line)
    {
        std::lock_guard<std::mutex> lock (mutex);
        lines.push_back (line);
        SetEvent (ready);
    }
    HANDLE ready;
    std::mutex mutex;
    std::deque<std::string> lines;
    std::thread reader;
};

// Owns at most one editor view at a time and turns each command into its one-line answer; the
// destructor closes any open view.
class WindowHost
{
public:
    WindowHost (PlugProvider& p, HWND w) : plug (p), window (w), frame (w) {}
    ~WindowHost() { close(); }

    // Window messages for about ms milliseconds (at least one pass).
    void pump (int ms)
    {
        // Because the loop is a do-while, a pump of 0 ms still dispatches the messages already
        // queued.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        do
        {
            MSG msg;
            while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&msg);
                DispatchMessageW (&msg);
            }
            // The remaining time is truncated to whole milliseconds, so under 1 ms left means no
            // wait, just another pass until the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
                end - std::chrono::steady_clock::now());
            if (left.count() > 0)
                MsgWaitForMultipleObjects (0, nullptr, FALSE, static_cast<DWORD> (left.count()),
                                           QS_ALLINPUT);
        } while (std::chrono::steady_clock::now() < end);
    }

    // The frame is set before attached() so the view can already ask for a size while it attaches;
    // if attaching is refused, the frame is cleared and the view released, leaving no view open.
    std::string open()
    {
        if (view)
            return "error already open";
        // "editor" is the view type a VST 3 controller gives its main editor for.
        view = plug.controller()->createView ("editor");
        if (!view)
            return "error createView answered no view";
        if (view->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
            return "error HWND not supported";
        view->setFrame (&frame);
        if (view->attached (window, kPlatformTypeHWND) != kResultOk)
        {
            view->setFrame (nullptr);
            view->release();
            view = nullptr;
            return "error attached refused";
        }
        // Reports the size of the host window's first child, or "0 0" when the window has none.
        return "ok " + childSize();
    }

    // Detaches, unhooks the frame and releases, in that order; with no view open it still answers,
    // so the child count shows whether the editor's windows went away.
    std::string close()
    {
        if (view)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
            view = nullptr;
        }
        return "ok children " + std::to_string (childCount());
    }

    std::string scale (float factor)
    {
        // Asks the open view for the interface; with no view open the pointer stays null and the
        // first error is answered.
        FUnknownPtr<IPlugViewContentScaleSupport> support (view);
        if (!support)
            return "error no open view with content scale support";
        if (support->setContentScaleFactor (factor) != kResultTrue)
            return "error scale refused";
        return "ok " + childSize();
    }

    // Hands the characters to the view as a host does (IPlugView::onKeyDown), then Return.
    std::string keys (const std::string& text)
    {
        if (!view)
            return "error no open view";
        int handled = 0;
        // Each byte is widened to a char16 as it is, so only ASCII keeps its meaning; a multi-byte
        // UTF-8 character arrives as several separate key presses.
        for (unsigned char c : text)
            handled += view->onKeyDown (static_cast<char16> (c), 0, 0) == kResultTrue ? 1 : 0;
        constexpr int16 kKeyReturn = 4; // VST 3's virtual key code for Return
        handled += view->onKeyDown (0, kKeyReturn, 0) == kResultTrue ? 1 : 0;
        return "ok handled " + std::to_string (handled);
    }

    // How many Space presses the host's window got, and who has the keyboard: the host's
    // window, the editor's, or another.
    std::string spaces() const
    {
        // GetFocus sees only windows of this thread's queue and answers null otherwise, which is
        // reported as "other".
        const HWND focus = GetFocus();
        const char* who = focus == window                    ? "host"
                          : focus && IsChild (window, focus) ? "editor"
                                                             : "other";
        return "ok " + std::to_string (spacePresses) + " " + who;
    }

    std::string edits()
    {
        std::ostringstream out;
        out << "ok";
        // Edits are listed in the order the handler recorded them, then cleared, so the next call
        // shows only later ones.
        for (const auto& e : plug.handler().edits())
        {
            if (e.kind == EditRecord::kBegin)
                out << " begin:" << e.id;
            else if (e.kind == EditRecord::kEnd)
                out << " end:" << e.id;
            else
                out << " perform:" << e.id << ":" << e.value;
        }
        plug.handler().clear();
        return out.str();
    }

    std::string values (unsigned first, unsigned last)
    {
        std::ostringstream out;
        // Seventeen significant digits let every double be read back exactly.
        out.precision (17);
        out << "ok";
        // Inclusive range, so "values 10 12" gives three values; the unsigned difference caps the
        // answer at 4096 values, which also ends the loop when last is the largest unsigned and
        // tag would otherwise wrap.
        for (unsigned tag = first; tag <= last && tag - first < 4096; ++tag)
            out << " " << plug.controller()->getParamNormalized (tag);
        return out.str();
    }

private:
    int childCount() const
    {
        int n = 0;
        // Walks only the direct children of the host window, from the first child through its
        // siblings.
        for (HWND c = GetWindow (window, GW_CHILD); c; c = GetWindow (c, GW_HWNDNEXT))
            ++n;
        return n;
    }
    std::string childSize() const
    {
        HWND child = GetWindow (window, GW_CHILD);
        RECT r{};
        if (!child || !GetClientRect (child, &r))
            return "0 0";
        return std::to_string (r.right - r.left) + " " + std::to_string (r.bottom - r.top);
    }

    PlugProvider& plug;
    HWND window;
    WindowFrame frame;
    IPlugView* view{nullptr};
};

// Every answer is flushed at once, so a driver reading from a pipe sees it without waiting for the
// buffer to fill.
void answer (const std::string& line)
{
    std::printf ("%s\n", line.c_str());
    std::fflush (stdout);
}

} // namespace

int runWindowHost (const std::string& bundlePath)
{
    std::string error;
    // Declared before the provider, so the host context outlives it.
    HostContext host;
    auto module = Module::load (bundlePath, error);
    if (!module)
    {
        std::fprintf (stderr, "klarvine-host: %s\n", error.c_str());
        return 1;
    }
    PlugProvider plug (*module, host);
    if (!plug.ok())
    {
        std::fprintf (stderr, "klarvine-host: %s\n", plug.error().c_str());
        return 1;
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = topLevelProc;
    wc.hInstance = GetModuleHandleW (nullptr);
    wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    RegisterClassExW (&wc);
    // A borderless window at the top-left corner: its client area is the screen's first pixels.
    HWND window = CreateWindowExW (0, kWindowClass, L"Klarvine test host",
                                   WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kInitialWidth,
                                   kInitialHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
    {
        std::fprintf (stderr, "klarvine-host: no top-level window\n");
        return 1;
    }
    int status = 0;
    {
        // Both objects live in an inner scope, so the editor's view is closed before DestroyWindow
        // takes away its parent window.
        WindowHost editor (plug, window);
        CommandReader reader;
        // Tells the driver that the window exists and commands can now be sent.
        answer ("ready");
        bool running = true;
        while (running)
        {
            std::string line;
            // Every line already queued is handled before waiting again; after "quit", the lines
            // still queued are not read.
            while (running && reader.next (line))
            {
                std::istringstream in (line);
                std::string command;
                in >> command;
                if (command == "open")
                    answer (editor.open());
                else if (command == "close")
                    answer (editor.close());
                else if (command == "cycles")
                {
                    int n = 0;
                    in >> n;
                    std::string result = "ok";
                    // Stops at the first answer that does not start with "ok"; each open is
                    // followed by 20 ms of messages, so the editor runs for a while before it is
                    // closed.
                    for (int i = 0; i < n && result.rfind ("ok", 0) == 0; ++i)
                    {
                        result = editor.open();
                        editor.pump (20);
                        if (result.rfind ("ok", 0) == 0)
                            result = editor.close();
                    }
                    // After all cycles succeed, one more close with no view open answers with the
                    // child count; otherwise the first error is answered.
                    answer (result.rfind ("ok", 0) == 0 ? editor.close() : result);
                }
                else if (command == "scale")
                {
                    float f = 0;
                    in >> f;
                    answer (editor.scale (f));
                }
                else if (command == "pump")
                {
                    int ms = 0;
                    in >> ms;
                    editor.pump (ms);
                    answer ("ok");
                }
                else if (command == "edits")
                    answer (editor.edits());
                else if (command == "spaces")
                    answer (editor.spaces());
                else if (command == "keys")
                {
                    std::string text;
                    in >> text;
                    answer (editor.keys (text));
                }
                else if (command == "values")
                {
                    unsigned first = 0, last = 0;
                    in >> first >> last;
                    answer (editor.values (first, last));
                }
                else if (command == "quit")
                {
                    running = false;
                    answer ("ok");
                }
                else
                    answer ("error unknown command \"" + line + "\"");
            }
            if (running)
            {
                HANDLE waitFor = reader.event();
                // Wakes when a line arrives or window input is queued, and otherwise after at most
                // 50 ms; the single pass that follows keeps the window serviced while no commands
                // come.
                MsgWaitForMultipleObjects (1, &waitFor, FALSE, 50, QS_ALLINPUT);
                editor.pump (0);
            }
        }
    }
    DestroyWindow (window);
    return status;
}

} // namespace TestHost
