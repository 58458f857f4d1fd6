// xcb window, events to the frame, and double-buffered cairo drawing.
#include "x11frame.h"
#include "../../cdrawcontext.h"
#include "../../controls/ctextedit.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cairo-xcb.h>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace VSTGUI
{

namespace
{

constexpr uint32 kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 4;
// A keysym for a Unicode character beyond Latin-1 is the character plus this.
constexpr xcb_keysym_t kUnicodeKeysym = 0x1000000;

xcb_visualtype_t* findVisual (xcb_screen_t* screen, xcb_visualid_t id)
{
    for (auto d = xcb_screen_allowed_depths_iterator (screen); d.rem; xcb_depth_next (&d))
        for (auto v = xcb_depth_visuals_iterator (d.data); v.rem; xcb_visualtype_next (&v))
            if (v.data->visual_id == id)
                return v.data;
    return nullptr;
}

int32 buttonsFromState (uint16_t state)
{
    int32 b = 0;
    if (state & XCB_BUTTON_MASK_1)
        b |= kLButton;
    if (state & XCB_BUTTON_MASK_2)
        b |= kMButton;
    if (state & XCB_BUTTON_MASK_3)
        b |= kRButton;
    if (state & XCB_MOD_MASK_SHIFT)
        b |= kShift;
    if (state & XCB_MOD_MASK_CONTROL)
        b |= kControl;
    if (state & XCB_MOD_MASK_1)
        b |= kAlt;
    return b;
}

uint8_t keyModifiersFromState (uint16_t state)
{
    uint8_t m = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        m |= MODIFIER_SHIFT;
    if (state & XCB_MOD_MASK_CONTROL)
        m |= MODIFIER_CONTROL;
    if (state & XCB_MOD_MASK_1)
        m |= MODIFIER_ALTERNATE;
    return m;
}

Modifiers modifiersFromState (uint16_t state)
{
    Modifiers m;
    if (state & XCB_MOD_MASK_SHIFT)
        m.add (ModifierKey::Shift);
    if (state & XCB_MOD_MASK_CONTROL)
        m.add (ModifierKey::Control);
    if (state & XCB_MOD_MASK_1)
        m.add (ModifierKey::Alt);
    return m;
}

uint32_t eventMask (bool withKeys)
{
    uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                    XCB_EVENT_MASK_FOCUS_CHANGE;
    if (withKeys)
        mask |= XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    return mask;
}

bool isEditing (CFrame* frame)
{
    auto* edit = dynamic_cast<CTextEdit*> (frame->getFocusView());
    return edit && edit->isEditing();
}

} // namespace

struct X11Frame::Impl
{
    xcb_connection_t* conn{nullptr};
    xcb_window_t window{0};
    xcb_visualtype_t* visual{nullptr};
    cairo_surface_t* windowSurface{nullptr};
    cairo_surface_t* backBuffer{nullptr};
    int pixelWidth{0};
    int pixelHeight{0};
    CRect dirty;
    std::vector<xcb_keysym_t> keysyms;
    uint8_t minKeycode{0};
    uint8_t keysymsPerKeycode{0};
    uint32_t lastPressTime{0};
    int lastPressX{-100};
    int lastPressY{-100};
    bool buttonDown{false};
    CFrame* frame{nullptr};
    double scale{1.};
    xcb_window_t parent{0};
    // Key events are selected only while a view has the focus; otherwise they go on to the host's
    // window as the server delivers them.
    bool keysSelected{false};
    // While a field is typed into, this window holds the keyboard; before, it was savedFocus's.
    bool holdsKeyboard{false};
    xcb_window_t savedFocus{XCB_NONE};
    uint8_t savedRevertTo{XCB_INPUT_FOCUS_PARENT};
    // Keys whose press a view used: their release is the editor's too.
    std::vector<uint8_t> keysTaken;

    xcb_keysym_t keysymFor (uint8_t keycode, bool shifted) const
    {
        if (keysymsPerKeycode == 0 || keycode < minKeycode)
            return 0;
        const std::size_t base = std::size_t (keycode - minKeycode) * keysymsPerKeycode;
        if (base >= keysyms.size())
            return 0;
        xcb_keysym_t lower = keysyms[base];
        xcb_keysym_t upper =
            keysymsPerKeycode > 1 && base + 1 < keysyms.size() ? keysyms[base + 1] : 0;
        if (shifted && upper)
            return upper;
        return lower;
    }

    void onButtonPress (const xcb_button_press_event_t& e);
    void onButtonRelease (const xcb_button_release_event_t& e);
    void onFocusOut (const xcb_focus_out_event_t& e);
    void onKey (const xcb_key_press_event_t& e, bool press);
    // The key as the views name it; false for a key they have no name for.
    bool keyCodeFor (const xcb_key_press_event_t& e, VstKeyCode& key) const;
    void passKeyToHost (const xcb_key_press_event_t& e);
    // Key selection and the keyboard follow the frame's focus: keys while a view has the focus,
    // the keyboard itself only while a field is typed into.
    void syncKeyboard();
    void giveKeyboardBack();
};

std::unique_ptr<X11Frame> X11Frame::create (CFrame* frame, uint32 parentWindow, double scaleFactor)
{
    if (!frame || parentWindow == 0)
        return nullptr;
    std::unique_ptr<X11Frame> f (new X11Frame);
    f->impl = std::make_unique<Impl>();
    f->frame = frame;
    f->scale = scaleFactor;
    Impl& d = *f->impl;
    d.frame = frame;
    d.scale = scaleFactor;
    int screenNumber = 0;
    d.conn = xcb_connect (nullptr, &screenNumber);
    if (!d.conn || xcb_connection_has_error (d.conn))
        return nullptr; // the destructor disconnects
    const xcb_setup_t* setup = xcb_get_setup (d.conn);
    auto it = xcb_setup_roots_iterator (setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next (&it);
    xcb_screen_t* screen = it.data;
    if (!screen)
        return nullptr;
    // The child shares the parent's visual and depth.
    xcb_visualid_t visualId = screen->root_visual;
    if (auto* attrs = xcb_get_window_attributes_reply (
            d.conn, xcb_get_window_attributes (d.conn, parentWindow), nullptr))
    {
        visualId = attrs->visual;
        free (attrs);
    }
    else
        return nullptr; // no such parent window
    d.visual = findVisual (screen, visualId);
    if (!d.visual)
        return nullptr;

    d.pixelWidth = static_cast<int> (std::ceil (frame->getViewSize().getWidth() * scaleFactor));
    d.pixelHeight = static_cast<int> (std::ceil (frame->getViewSize().getHeight() * scaleFactor));
    d.parent = parentWindow;
    d.window = xcb_generate_id (d.conn);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {screen->black_pixel, eventMask (false)};
    auto cookie = xcb_create_window_checked (d.conn, XCB_COPY_FROM_PARENT, d.window, parentWindow,
                                             0, 0, static_cast<uint16_t> (d.pixelWidth),
                                             static_cast<uint16_t> (d.pixelHeight), 0,
                                             XCB_WINDOW_CLASS_INPUT_OUTPUT, visualId, mask, values);
    if (auto* err = xcb_request_check (d.conn, cookie))
    {
        free (err);
        d.window = 0;
        return nullptr;
    }
    d.windowSurface =
        cairo_xcb_surface_create (d.conn, d.window, d.visual, d.pixelWidth, d.pixelHeight);
    d.backBuffer = cairo_surface_create_similar (d.windowSurface, CAIRO_CONTENT_COLOR, d.pixelWidth,
                                                 d.pixelHeight);
    if (cairo_surface_status (d.windowSurface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status (d.backBuffer) != CAIRO_STATUS_SUCCESS)
        return nullptr;

    // Keyboard map once: keycodes to keysyms, unshifted and shifted.
    const uint8_t count = static_cast<uint8_t> (setup->max_keycode - setup->min_keycode + 1);
    if (auto* km = xcb_get_keyboard_mapping_reply (
            d.conn, xcb_get_keyboard_mapping (d.conn, setup->min_keycode, count), nullptr))
    {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms (km);
        d.keysyms.assign (syms, syms + xcb_get_keyboard_mapping_keysyms_length (km));
        d.keysymsPerKeycode = km->keysyms_per_keycode;
        d.minKeycode = setup->min_keycode;
        free (km);
    }

    xcb_map_window (d.conn, d.window);
    xcb_flush (d.conn);
    frame->open (f.get());
    f->invalidRect (frame->getViewSize());
    return f;
}

X11Frame::~X11Frame()
{
    if (frame && frame->getPlatformFrame() == this)
        frame->close();
    if (!impl)
        return;
    if (impl->conn && impl->holdsKeyboard)
        impl->giveKeyboardBack();
    // cairo keeps state per xcb connection; it must let go before the connection closes, or a
    // later connection at the same address would meet that stale state.
    cairo_device_t* device =
        impl->windowSurface
            ? cairo_device_reference (cairo_surface_get_device (impl->windowSurface))
            : nullptr;
    if (impl->backBuffer)
        cairo_surface_destroy (impl->backBuffer);
    if (impl->windowSurface)
    {
        cairo_surface_finish (impl->windowSurface);
        cairo_surface_destroy (impl->windowSurface);
    }
    if (device)
    {
        cairo_device_finish (device);
        cairo_device_destroy (device);
    }
    if (impl->conn)
    {
        if (impl->window)
            xcb_destroy_window (impl->conn, impl->window);
        xcb_flush (impl->conn);
        xcb_disconnect (impl->conn);
    }
}

void X11Frame::invalidRect (const CRect& rect)
{
    impl->dirty.unite (rect);
}

uint64_t X11Frame::getTicks() const
{
    using namespace std::chrono;
    return static_cast<uint64_t> (
        duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count());
}

int X11Frame::getFileDescriptor() const
{
    return impl->conn ? xcb_get_file_descriptor (impl->conn) : -1;
}

void X11Frame::processEvents()
{
    Impl& d = *impl;
    if (!d.conn)
        return;
    while (xcb_generic_event_t* ev = xcb_poll_for_event (d.conn))
    {
        switch (ev->response_type & 0x7F)
        {
        case XCB_EXPOSE:
        {
            auto* e = reinterpret_cast<xcb_expose_event_t*> (ev);
            invalidRect (CRect (e->x / scale, e->y / scale, (e->x + e->width) / scale,
                                (e->y + e->height) / scale));
            break;
        }
        case XCB_BUTTON_PRESS:
            d.onButtonPress (*reinterpret_cast<xcb_button_press_event_t*> (ev));
            break;
        case XCB_BUTTON_RELEASE:
            d.onButtonRelease (*reinterpret_cast<xcb_button_release_event_t*> (ev));
            break;
        case XCB_MOTION_NOTIFY:
        {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*> (ev);
            frame->platformOnMouseMoved (CPoint (e->event_x / scale, e->event_y / scale),
                                         buttonsFromState (e->state));
            break;
        }
        case XCB_LEAVE_NOTIFY:
            frame->platformOnMouseExited();
            break;
        case XCB_FOCUS_OUT:
            d.onFocusOut (*reinterpret_cast<xcb_focus_out_event_t*> (ev));
            break;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            d.onKey (*reinterpret_cast<xcb_key_press_event_t*> (ev),
                     (ev->response_type & 0x7F) == XCB_KEY_PRESS);
            break;
        default:
            break;
        }
        free (ev);
        d.syncKeyboard();
    }
}

void X11Frame::Impl::onButtonPress (const xcb_button_press_event_t& e)
{
    const CPoint where (e.event_x / scale, e.event_y / scale);
    if (e.detail >= 4 && e.detail <= 7)
    {
        // Wheel steps: up and left are positive.
        MouseWheelEvent w;
        w.mousePosition = where;
        w.deltaY = e.detail == 4 ? 1. : e.detail == 5 ? -1. : 0.;
        w.deltaX = e.detail == 6 ? 1. : e.detail == 7 ? -1. : 0.;
        w.modifiers = modifiersFromState (e.state);
        frame->platformOnMouseWheel (w);
        return;
    }
    int32 buttons = buttonsFromState (e.state) & ~(kLButton | kMButton | kRButton);
    buttons |= e.detail == 1 ? kLButton : e.detail == 2 ? kMButton : kRButton;
    if (e.detail == 1)
    {
        if (e.time - lastPressTime < kDoubleClickMs &&
            std::abs (e.event_x - lastPressX) <= kDoubleClickDistance &&
            std::abs (e.event_y - lastPressY) <= kDoubleClickDistance)
        {
            buttons |= kDoubleClick;
            lastPressTime = 0;
        }
        else
            lastPressTime = e.time;
        lastPressX = e.event_x;
        lastPressY = e.event_y;
    }
    buttonDown = true;
    frame->platformOnMouseDown (where, buttons);
}

void X11Frame::Impl::onButtonRelease (const xcb_button_release_event_t& e)
{
    if (e.detail >= 4 && e.detail <= 7)
        return;
    int32 buttons = buttonsFromState (e.state) & ~(kLButton | kMButton | kRButton);
    buttons |= e.detail == 1 ? kLButton : e.detail == 2 ? kMButton : kRButton;
    buttonDown = false;
    frame->platformOnMouseUp (CPoint (e.event_x / scale, e.event_y / scale), buttons);
}

void X11Frame::Impl::onFocusOut (const xcb_focus_out_event_t& e)
{
    // Only a real loss of the keyboard ends typing. The server also reports the pointer's share
    // of the focus (when this window takes the focus itself, or the pointer leaves while the
    // focus follows it), a move into a child window, and a grab that lends the keyboard to
    // someone for a moment: none of them take it from this window. Neither does the hand-back
    // at the end of typing, which clears holdsKeyboard first.
    if (e.detail == XCB_NOTIFY_DETAIL_POINTER || e.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB || !holdsKeyboard)
        return;
    holdsKeyboard = false; // someone else has it now: nothing to hand back
    frame->setFocusView (nullptr);
}

bool X11Frame::Impl::keyCodeFor (const xcb_key_press_event_t& e, VstKeyCode& key) const
{
    const xcb_keysym_t sym = keysymFor (e.detail, (e.state & XCB_MOD_MASK_SHIFT) != 0);
    key.modifier = keyModifiersFromState (e.state);
    switch (sym)
    {
    case XK_Return:
        key.virt = VKEY_RETURN;
        break;
    case XK_KP_Enter:
        key.virt = VKEY_ENTER;
        break;
    case XK_Escape:
        key.virt = VKEY_ESCAPE;
        break;
    case XK_BackSpace:
        key.virt = VKEY_BACK;
        break;
    case XK_Tab:
    case XK_ISO_Left_Tab: // Shift and Tab on most keyboard maps
        key.virt = VKEY_TAB;
        break;
    case XK_Delete:
        key.virt = VKEY_DELETE;
        break;
    case XK_Left:
        key.virt = VKEY_LEFT;
        break;
    case XK_Right:
        key.virt = VKEY_RIGHT;
        break;
    case XK_Up:
        key.virt = VKEY_UP;
        break;
    case XK_Down:
        key.virt = VKEY_DOWN;
        break;
    default:
        // Latin-1 keysyms are their characters.
        if ((sym >= XK_space && sym <= XK_asciitilde) ||
            (sym >= XK_nobreakspace && sym <= XK_ydiaeresis))
            key.character = static_cast<int32> (sym);
        else if (sym >= kUnicodeKeysym + 0x100 && sym <= kUnicodeKeysym + 0x10ffff)
            key.character = static_cast<int32> (sym - kUnicodeKeysym);
        else if (sym >= XK_KP_0 && sym <= XK_KP_9)
            key.character = static_cast<int32> ('0' + (sym - XK_KP_0));
        else if (sym == XK_KP_Decimal)
            key.character = '.';
        else if (sym == XK_KP_Subtract)
            key.character = '-';
        break;
    }
    return key.virt || key.character;
}

void X11Frame::Impl::onKey (const xcb_key_press_event_t& e, bool press)
{
    const auto taken = std::find (keysTaken.begin(), keysTaken.end(), e.detail);
    if (!press && taken != keysTaken.end())
    {
        keysTaken.erase (taken);
        return;
    }
    VstKeyCode key;
    bool used = false;
    if (keyCodeFor (e, key))
        used = press ? frame->platformOnKeyDown (key) : frame->platformOnKeyUp (key);
    if (used && press && taken == keysTaken.end())
        keysTaken.push_back (e.detail);
    if (!used)
        passKeyToHost (e);
}

void X11Frame::Impl::passKeyToHost (const xcb_key_press_event_t& e)
{
    // The server gave the key to this window only because it selects keys for a focused view;
    // the host's window gets it as if this window had never asked.
    xcb_key_press_event_t copy = e;
    copy.event = parent;
    copy.child = window;
    const uint32_t mask = (e.response_type & 0x7F) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                                    : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event (conn, 1, parent, mask, reinterpret_cast<const char*> (&copy));
    xcb_flush (conn);
}

void X11Frame::Impl::syncKeyboard()
{
    const bool wantKeys = frame->getFocusView() != nullptr;
    if (wantKeys != keysSelected)
    {
        keysSelected = wantKeys;
        const uint32_t mask = eventMask (wantKeys);
        xcb_change_window_attributes (conn, window, XCB_CW_EVENT_MASK, &mask);
        if (!wantKeys)
            keysTaken.clear();
    }
    const bool typing = isEditing (frame);
    if (typing && !holdsKeyboard)
    {
        // Typing needs the keyboard: remember whose it is, to give it back when typing ends.
        savedFocus = XCB_NONE;
        savedRevertTo = XCB_INPUT_FOCUS_PARENT;
        if (auto* r = xcb_get_input_focus_reply (conn, xcb_get_input_focus (conn), nullptr))
        {
            savedFocus = r->focus;
            savedRevertTo = r->revert_to;
            free (r);
        }
        holdsKeyboard = true;
        xcb_set_input_focus (conn, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush (conn);
    }
    else if (!typing && holdsKeyboard)
    {
        holdsKeyboard = false;
        giveKeyboardBack();
    }
}

void X11Frame::Impl::giveKeyboardBack()
{
    xcb_window_t current = XCB_NONE;
    if (auto* r = xcb_get_input_focus_reply (conn, xcb_get_input_focus (conn), nullptr))
    {
        current = r->focus;
        free (r);
    }
    if (current != window)
        return; // someone took it meanwhile: theirs now
    // Back to whoever had it; to the host's window when that was nobody, this window, or a
    // window that has gone since.
    xcb_window_t to = savedFocus;
    uint8_t revertTo = savedRevertTo;
    if (to == XCB_NONE || to == window)
        to = parent, revertTo = XCB_INPUT_FOCUS_PARENT;
    if (auto* err = xcb_request_check (
            conn, xcb_set_input_focus_checked (conn, revertTo, to, XCB_CURRENT_TIME)))
    {
        free (err);
        xcb_set_input_focus (conn, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    }
    xcb_flush (conn);
}

void X11Frame::tick()
{
    processEvents();
    frame->idle();
    impl->syncKeyboard(); // the host's own key calls and timers may move the focus too
    if (impl->dirty.isEmpty())
        return;
    Impl& d = *impl;
    CRect r = d.dirty;
    d.dirty = {};
    r.bound (CRect (0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight()));
    if (r.isEmpty() || !d.backBuffer)
        return;
    // Whole pixels, so the copy to the window covers every touched pixel.
    const double x0 = std::floor (r.left * scale), y0 = std::floor (r.top * scale);
    const double x1 = std::ceil (r.right * scale), y1 = std::ceil (r.bottom * scale);
    cairo_t* cr = cairo_create (d.backBuffer);
    cairo_rectangle (cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip (cr);
    cairo_set_source_rgb (cr, 0, 0, 0);
    cairo_paint (cr);
    {
        CDrawContext context (cr, scale);
        frame->platformDrawRect (&context, CRect (x0 / scale, y0 / scale, x1 / scale, y1 / scale));
    }
    cairo_destroy (cr);
    cairo_t* wcr = cairo_create (d.windowSurface);
    cairo_rectangle (wcr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip (wcr);
    cairo_set_source_surface (wcr, d.backBuffer, 0, 0);
    cairo_set_operator (wcr, CAIRO_OPERATOR_SOURCE);
    cairo_paint (wcr);
    cairo_destroy (wcr);
    cairo_surface_flush (d.windowSurface);
    xcb_flush (d.conn);
}

void X11Frame::redraw()
{
    invalidRect (frame->getViewSize());
    tick();
}

std::string getModuleResourcePath (const char* fileName)
{
    Dl_info info{};
    if (!dladdr (reinterpret_cast<void*> (&getModuleResourcePath), &info) || !info.dli_fname)
        return {};
    // .../Name.vst3/Contents/x86_64-linux/Name.so  ->  .../Name.vst3/Contents/Resources/fileName
    std::string path = info.dli_fname;
    const auto slash = path.rfind ('/');
    if (slash == std::string::npos)
        return {};
    const auto up = path.rfind ('/', slash - 1);
    if (up == std::string::npos)
        return {};
    return path.substr (0, up) + "/Resources/" + fileName;
}

} // namespace VSTGUI
