// The editor's window on Windows: an HWND child of the host's window. The frame draws into a
// cairo image surface that is blitted to the window; mouse, wheel, keys and focus come from the
// window's messages, and a 16 ms window timer runs the frame's idle.
#include "../../cdrawcontext.h"
#include "../../controls/ctextedit.h"
#include "../platformwindow.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which cairo's Windows header needs first.
#include <cairo-win32.h>
#include <cairo.h>
#include <cmath>
#include <cwchar>
#include <windowsx.h>

namespace VSTGUI
{

using namespace Steinberg;

namespace
{

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleIntervalMs = 16;

HMODULE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                        reinterpret_cast<LPCWSTR> (&thisModule), &module);
    return module;
}

std::string toUtf8 (const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte (CP_UTF8, 0, wide.data(), static_cast<int> (wide.size()),
                                       nullptr, 0, nullptr, nullptr);
    std::string out (static_cast<std::size_t> (n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte (CP_UTF8, 0, wide.data(), static_cast<int> (wide.size()), out.data(), n,
                             nullptr, nullptr);
    return out;
}

// The modifier keys held now, each as the three kinds of event name it: Shift, Control, Alt.
template <typename Bits> Bits modifiersHeld (Bits shift, Bits control, Bits alt)
{
    Bits held{};
    if (GetKeyState (VK_SHIFT) < 0)
        held |= shift;
    if (GetKeyState (VK_CONTROL) < 0)
        held |= control;
    if (GetKeyState (VK_MENU) < 0)
        held |= alt;
    return held;
}

int32 modifierButtons()
{
    return modifiersHeld<int32> (kShift, kControl, kAlt);
}

int32 buttonsFromWParam (WPARAM w)
{
    int32 b = modifierButtons();
    if (w & MK_LBUTTON)
        b |= kLButton;
    if (w & MK_MBUTTON)
        b |= kMButton;
    if (w & MK_RBUTTON)
        b |= kRButton;
    return b;
}

Modifiers modifiersNow()
{
    return Modifiers (modifiersHeld<uint32> (static_cast<uint32> (ModifierKey::Shift),
                                             static_cast<uint32> (ModifierKey::Control),
                                             static_cast<uint32> (ModifierKey::Alt)));
}

uint8_t keyModifiersNow()
{
    return modifiersHeld<uint8_t> (MODIFIER_SHIFT, MODIFIER_CONTROL, MODIFIER_ALTERNATE);
}

uint8_t virtualKeyFor (WPARAM vk, LPARAM flags)
{
    switch (vk)
    {
    case VK_BACK:
        return VKEY_BACK;
    case VK_TAB:
        return VKEY_TAB;
    case VK_RETURN:
        // The keypad's Enter is the same key code with the extended flag.
        return (flags & (1 << 24)) ? VKEY_ENTER : VKEY_RETURN;
    case VK_ESCAPE:
        return VKEY_ESCAPE;
    case VK_LEFT:
        return VKEY_LEFT;
    case VK_RIGHT:
        return VKEY_RIGHT;
    case VK_UP:
        return VKEY_UP;
    case VK_DOWN:
        return VKEY_DOWN;
    case VK_DELETE:
        return VKEY_DELETE;
    case VK_HOME:
        return VKEY_HOME;
    case VK_END:
        return VKEY_END;
    default:
        return VKEY_NONE;
    }
}

// One window class per loaded module, registered while any of its windows exists, so that the
// class never outlives the code of its window procedure.
class WindowClass
{
public:
    static const wchar_t* acquire (WNDPROC proc)
    {
        if (users++ == 0)
        {
            swprintf (name, sizeof name / sizeof name[0], L"KlarvineEditorWindow%p",
                      static_cast<void*> (thisModule()));
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = proc;
            wc.hInstance = thisModule();
            wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
            wc.lpszClassName = name;
            if (!RegisterClassExW (&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            {
                users = 0;
                return nullptr;
            }
        }
        return name;
    }
    static void release()
    {
        if (users > 0 && --users == 0)
            UnregisterClassW (name, thisModule());
    }

private:
    static inline int users = 0;
    static inline wchar_t name[64] = {};
};

class Win32Window : public PlatformWindow
{
public:
    Win32Window (CFrame* f, double s) : frame (f), scale (s) {}

    ~Win32Window() override
    {
        *alive = false;
        // Every gesture ends while the views and the window still stand.
        if (frame->getPlatformFrame() == this)
            frame->close();
        if (hwnd)
        {
            if (holdsKeyboard)
            {
                holdsKeyboard = false;
                giveKeyboardBack();
            }
            KillTimer (hwnd, kIdleTimer);
            SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            DestroyWindow (hwnd);
        }
        if (backBuffer)
            cairo_surface_destroy (backBuffer);
        if (classAcquired)
            WindowClass::release();
    }

    bool create (HWND parent)
    {
        const wchar_t* className = WindowClass::acquire (&Win32Window::windowProc);
        if (!className)
            return false;
        classAcquired = true;
        pixelWidth = static_cast<int> (std::ceil (frame->getViewSize().getWidth() * scale));
        pixelHeight = static_cast<int> (std::ceil (frame->getViewSize().getHeight() * scale));
        backBuffer = cairo_image_surface_create (CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
        if (cairo_surface_status (backBuffer) != CAIRO_STATUS_SUCCESS)
            return false;
        hwnd = CreateWindowExW (0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                pixelWidth, pixelHeight, parent, nullptr, thisModule(), this);
        if (!hwnd)
            return false;
        if (!SetTimer (hwnd, kIdleTimer, kIdleIntervalMs, nullptr))
            return false;
        invalidRect (frame->getViewSize());
        return true;
    }

    void invalidRect (const CRect& rect) override { dirty.unite (rect); }
    uint64_t getTicks() const override { return GetTickCount64(); }
    double getScaleFactor() const override { return scale; }

    void redraw() override
    {
        invalidRect (frame->getViewSize());
        drawDirty();
        UpdateWindow (hwnd);
    }

private:
    static LRESULT CALLBACK windowProc (HWND h, UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_NCCREATE)
        {
            auto* create = reinterpret_cast<CREATESTRUCTW*> (l);
            SetWindowLongPtrW (h, GWLP_USERDATA,
                               reinterpret_cast<LONG_PTR> (create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Window*> (GetWindowLongPtrW (h, GWLP_USERDATA));
        if (self)
        {
            LRESULT result = 0;
            if (self->handle (message, w, l, result))
                return result;
        }
        return DefWindowProcW (h, message, w, l);
    }

    CPoint toFrame (LPARAM l) const
    {
        return CPoint (GET_X_LPARAM (l) / scale, GET_Y_LPARAM (l) / scale);
    }

    // The frame's handlers may close this window (a host that removes the view on a click):
    // after each of them, touch nothing of it unless it still stands.
    bool handle (UINT message, WPARAM w, LPARAM l, LRESULT& result)
    {
        const auto stillOpen = alive;
        switch (message)
        {
        case WM_ERASEBKGND:
            result = 1; // everything is painted from the back buffer
            return true;
        case WM_PAINT:
            paint();
            return true;
        case WM_TIMER:
            if (w != kIdleTimer)
                return false;
            frame->idle();
            if (*stillOpen)
            {
                syncKeyboard(); // the host's own key calls and timers may move the focus too
                drawDirty();
            }
            return true;
        case WM_GETDLGCODE:
            // Tab, Return and the arrows are the editor's, not a dialog's in the host.
            result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            onButtonDown (message, w, l);
            if (*stillOpen)
                syncKeyboard();
            return true;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            onButtonUp (message, w, l);
            return true;
        case WM_CAPTURECHANGED:
            // Another window took the mouse in the middle of a drag: the drag ends where it is.
            if (dragging && reinterpret_cast<HWND> (l) != hwnd)
            {
                dragging = false;
                frame->platformOnMouseUp (lastMouse, kLButton | modifierButtons());
            }
            return true;
        case WM_MOUSEMOVE:
            if (!tracking)
            {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
                tracking = TrackMouseEvent (&track) != 0;
            }
            lastMouse = toFrame (l);
            frame->platformOnMouseMoved (lastMouse, buttonsFromWParam (w));
            return true;
        case WM_MOUSELEAVE:
            tracking = false;
            frame->platformOnMouseExited();
            return true;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            onWheel (message, w, l);
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        {
            const bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
            const bool used = onKey (message, w, l);
            if (*stillOpen)
                syncKeyboard();
            if (!used && !system)
                passToHost (message, w, l);
            // An unused system key goes on to the system's own handling (Alt, the window menu).
            return used || !system;
        }
        case WM_CHAR:
            onChar (w, l);
            if (*stillOpen)
                syncKeyboard();
            return true;
        case WM_KILLFOCUS:
            // Someone took the keyboard while a field was typed into: the typing ends there. The
            // hand-back at the end of typing clears holdsKeyboard first.
            if (holdsKeyboard)
            {
                holdsKeyboard = false;
                frame->setFocusView (nullptr);
            }
            return true;
        default:
            return false;
        }
    }

    void onButtonDown (UINT message, WPARAM w, LPARAM l)
    {
        int32 buttons = buttonsFromWParam (w) & ~(kLButton | kMButton | kRButton);
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
            buttons |= kLButton;
        else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK)
            buttons |= kMButton;
        else
            buttons |= kRButton;
        if (message == WM_LBUTTONDBLCLK)
            buttons |= kDoubleClick;
        // The release and every move of a drag come here even outside the window.
        SetCapture (hwnd);
        dragging = true;
        frame->platformOnMouseDown (toFrame (l), buttons);
    }

    void onButtonUp (UINT message, WPARAM w, LPARAM l)
    {
        int32 buttons = buttonsFromWParam (w) & ~(kLButton | kMButton | kRButton);
        buttons |= message == WM_LBUTTONUP   ? kLButton
                   : message == WM_MBUTTONUP ? kMButton
                                             : kRButton;
        const bool last = (w & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0;
        if (last)
        {
            dragging = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
        }
        frame->platformOnMouseUp (toFrame (l), buttons);
    }

    void onWheel (UINT message, WPARAM w, LPARAM l)
    {
        // The position comes in screen coordinates.
        POINT p{GET_X_LPARAM (l), GET_Y_LPARAM (l)};
        ScreenToClient (hwnd, &p);
        const double steps = GET_WHEEL_DELTA_WPARAM (w) / static_cast<double> (WHEEL_DELTA);
        MouseWheelEvent event;
        event.mousePosition = CPoint (p.x / scale, p.y / scale);
        // Up and left are positive, as on the other systems.
        if (message == WM_MOUSEWHEEL)
            event.deltaY = steps;
        else
            event.deltaX = -steps;
        event.modifiers = modifiersNow();
        frame->platformOnMouseWheel (event);
    }

    // Whether a view used the key.
    bool onKey (UINT message, WPARAM w, LPARAM l)
    {
        VstKeyCode key;
        key.virt = virtualKeyFor (w, l);
        key.modifier = keyModifiersNow();
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        bool used = false;
        if (key.virt)
            used = down ? frame->platformOnKeyDown (key) : frame->platformOnKeyUp (key);
        else
            // Characters come as WM_CHAR; while a field is typed into, their keys are its own.
            used = isTyping();
        return used;
    }

    void onChar (WPARAM w, LPARAM l)
    {
        const auto unit = static_cast<wchar_t> (w);
        if (unit >= 0xD800 && unit < 0xDC00)
        {
            highSurrogate = unit;
            return;
        }
        int32 character = unit;
        if (unit >= 0xDC00 && unit < 0xE000)
        {
            if (!highSurrogate)
                return;
            character = 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        }
        highSurrogate = 0;
        // Control characters arrive as virtual keys through WM_KEYDOWN.
        if (character < 0x20 || character == 0x7f)
            return;
        VstKeyCode key;
        key.character = character;
        key.modifier = keyModifiersNow();
        if (!frame->platformOnKeyDown (key) && unit < 0xD800)
            passToHost (WM_CHAR, w, l);
    }

    // A key no view used is the host's, as if this window had never had the keyboard.
    void passToHost (UINT message, WPARAM w, LPARAM l)
    {
        if (HWND parent = GetParent (hwnd))
            SendMessageW (parent, message, w, l);
    }

    bool isTyping() const
    {
        auto* edit = dynamic_cast<CTextEdit*> (frame->getFocusView());
        return edit && edit->isEditing();
    }

    // The keyboard is this window's only while a field is typed into: taken when typing starts,
    // handed back to whoever had it when typing ends.
    void syncKeyboard()
    {
        const bool typing = isTyping();
        if (typing && !holdsKeyboard)
        {
            holdsKeyboard = true;
            const HWND before = SetFocus (hwnd);
            if (before != hwnd)
                focusBefore = before;
        }
        else if (!typing && holdsKeyboard)
        {
            holdsKeyboard = false;
            giveKeyboardBack();
        }
    }

    void giveKeyboardBack()
    {
        if (GetFocus() != hwnd)
            return; // someone took it meanwhile: theirs now
        HWND to = focusBefore;
        if (!to || !IsWindow (to) || to == hwnd)
            to = GetParent (hwnd);
        focusBefore = nullptr;
        SetFocus (to);
    }

    // Draws what changed into the back buffer and asks for those pixels to be painted.
    void drawDirty()
    {
        if (dirty.isEmpty())
            return;
        CRect r = dirty;
        dirty = {};
        r.bound (CRect (0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight()));
        if (r.isEmpty())
            return;
        // Whole pixels, so the copy to the window covers every touched pixel.
        const double x0 = std::floor (r.left * scale), y0 = std::floor (r.top * scale);
        const double x1 = std::ceil (r.right * scale), y1 = std::ceil (r.bottom * scale);
        cairo_t* cr = cairo_create (backBuffer);
        cairo_rectangle (cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip (cr);
        cairo_set_source_rgb (cr, 0, 0, 0);
        cairo_paint (cr);
        {
            CDrawContext context (cr, scale);
            frame->platformDrawRect (&context,
                                     CRect (x0 / scale, y0 / scale, x1 / scale, y1 / scale));
        }
        cairo_destroy (cr);
        cairo_surface_flush (backBuffer);
        RECT pixels{static_cast<LONG> (x0), static_cast<LONG> (y0), static_cast<LONG> (x1),
                    static_cast<LONG> (y1)};
        InvalidateRect (hwnd, &pixels, FALSE);
    }

    // Copies the back buffer's pixels under the paint rectangle to the window.
    void paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint (hwnd, &ps);
        if (dc && backBuffer)
        {
            cairo_surface_t* target = cairo_win32_surface_create (dc);
            cairo_t* cr = cairo_create (target);
            cairo_rectangle (cr, ps.rcPaint.left, ps.rcPaint.top,
                             ps.rcPaint.right - ps.rcPaint.left,
                             ps.rcPaint.bottom - ps.rcPaint.top);
            cairo_clip (cr);
            cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface (cr, backBuffer, 0, 0);
            cairo_paint (cr);
            cairo_destroy (cr);
            cairo_surface_finish (target);
            cairo_surface_destroy (target);
        }
        EndPaint (hwnd, &ps);
    }

    CFrame* frame;
    double scale;
    HWND hwnd{nullptr};
    bool classAcquired{false};
    cairo_surface_t* backBuffer{nullptr};
    int pixelWidth{0};
    int pixelHeight{0};
    CRect dirty;
    CPoint lastMouse;
    bool dragging{false};
    bool tracking{false};
    wchar_t highSurrogate{0};
    bool holdsKeyboard{false};
    HWND focusBefore{nullptr};
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace

FIDString PlatformWindow::platformType()
{
    return kPlatformTypeHWND;
}

std::unique_ptr<PlatformWindow> PlatformWindow::open (CFrame* frame, void* parent,
                                                      double scaleFactor, IPlugFrame*)
{
    auto* parentWindow = static_cast<HWND> (parent);
    if (!frame || !parentWindow || !IsWindow (parentWindow))
        return nullptr;
    auto window = std::make_unique<Win32Window> (frame, scaleFactor);
    if (!window->create (parentWindow))
        return nullptr;
    return window;
}

std::string getModuleResourcePath (const char* fileName)
{
    // ...\Name.vst3\Contents\x86_64-win\Name.vst3  ->  ...\Name.vst3\Contents\Resources\fileName
    std::wstring path (MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD n =
            GetModuleFileNameW (thisModule(), path.data(), static_cast<DWORD> (path.size()));
        if (n == 0)
            return {};
        if (n < path.size())
        {
            path.resize (n);
            break;
        }
        if (path.size() >= 32768)
            return {};
        path.resize (path.size() * 2);
    }
    const auto slash = path.find_last_of (L"\\/");
    if (slash == std::wstring::npos || slash == 0)
        return {};
    const auto up = path.find_last_of (L"\\/", slash - 1);
    if (up == std::wstring::npos)
        return {};
    return toUtf8 (path.substr (0, up)) + "\\Resources\\" + fileName;
}

} // namespace VSTGUI
