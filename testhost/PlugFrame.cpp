// The test host's plug frame and top-level window.
#include "PlugFrame.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#if SMTG_OS_LINUX

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace Steinberg
{
// Hosts ask a view for its content-scale support.
DEF_CLASS_IID (IPlugViewContentScaleSupport)
} // namespace Steinberg

namespace TestHost
{

using namespace Steinberg;

// Records the requested size before forwarding it to the view, so the requests list also keeps
// sizes whose onSize call failed; the result is whatever onSize returns.
tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    // A null view or size is rejected before anything is recorded, so requests never receive a
    // copy of a missing rectangle.
    if (!view || !newSize)
        return kInvalidArgument;
    requests.push_back (*newSize);
    return view->onSize (newSize);
}

// Answers IPlugFrame and FUnknown with this object and IRunLoop with the runLoop member. Any other
// identifier clears the out pointer and yields kNoInterface.
tresult PLUGIN_API PlugFrame::queryInterface (const TUID queried, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) ||
        FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (&runLoop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

namespace
{
// Turns the opaque connection pointer stored in the window back into the xcb type.
xcb_connection_t* C (void* p)
{
    return static_cast<xcb_connection_t*> (p);
}
} // namespace

TopLevelWindow::TopLevelWindow (int w, int h) : width (w), height (h)
{
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect (nullptr, &screenNumber);
    // The connection is stored before the error check, so the destructor still disconnects one
    // that failed to connect.
    connection = conn;
    if (!conn || xcb_connection_has_error (conn))
        return;
    auto it = xcb_setup_roots_iterator (xcb_get_setup (conn));
    // Steps the roots iterator forward to the screen number that xcb_connect chose, stopping early
    // if fewer screens remain.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next (&it);
    xcb_screen_t* screen = it.data;
    if (!screen)
        return;
    window = xcb_generate_id (conn);
    // XCB reads these values in ascending mask-bit order, so the background pixel must come before
    // override-redirect. Override-redirect keeps the window manager from moving or decorating the
    // window.
    const uint32_t values[] = {screen->white_pixel, 1}; // background, override-redirect
    xcb_create_window (conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                       static_cast<uint16_t> (w), static_cast<uint16_t> (h), 0,
                       XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                       XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window (conn, window);
    xcb_flush (conn);
    // Wait until the server has the window mapped.
    free (xcb_get_input_focus_reply (conn, xcb_get_input_focus (conn), nullptr));
}

// The window is destroyed only if one was created. The flush sends that request to the server
// before the connection closes.
TopLevelWindow::~TopLevelWindow()
{
    if (auto* conn = C (connection))
    {
        if (window)
            xcb_destroy_window (conn, window);
        xcb_flush (conn);
        xcb_disconnect (conn);
    }
}

// Lists the window's direct children as the server reports them. The list is empty when there is
// no window or the query fails.
std::vector<uint32_t> TopLevelWindow::children() const
{
    std::vector<uint32_t> out;
    if (!window)
        return out;
    if (auto* tree =
            xcb_query_tree_reply (C (connection), xcb_query_tree (C (connection), window), nullptr))
    {
        const xcb_window_t* kids = xcb_query_tree_children (tree);
        out.assign (kids, kids + xcb_query_tree_children_length (tree));
        free (tree);
    }
    return out;
}

// Reads a rectangle in ZPixmap format at four bytes per pixel and clears the top byte of each
// word, so 0xFF336699 becomes 0x336699 and only RGB is compared.
std::vector<uint32_t> TopLevelWindow::pixels (int x, int y, int w, int h) const
{
    std::vector<uint32_t> out;
    if (!window || w <= 0 || h <= 0)
        return out;
    auto* img = xcb_get_image_reply (
        C (connection),
        xcb_get_image (C (connection), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t> (x),
                       static_cast<int16_t> (y), static_cast<uint16_t> (w),
                       static_cast<uint16_t> (h), ~0u),
        nullptr);
    if (!img)
        return out;
    // A 10 by 10 request needs at least 400 bytes of data. Anything shorter leaves the result
    // empty.
    if (xcb_get_image_data_length (img) >= w * h * 4)
    {
        out.resize (static_cast<std::size_t> (w) * h);
        std::memcpy (out.data(), xcb_get_image_data (img), out.size() * 4);
        for (auto& v : out)
            v &= 0xFFFFFF;
    }
    free (img);
    return out;
}

// Works for any window id, not only this window, and returns {0, 0} when there is no connection or
// no reply.
std::pair<int, int> TopLevelWindow::windowSize (uint32_t windowId) const
{
    if (!connection)
        return {0, 0};
    auto* g = xcb_get_geometry_reply (C (connection), xcb_get_geometry (C (connection), windowId),
                                      nullptr);
    if (!g)
        return {0, 0};
    std::pair<int, int> size{g->width, g->height};
    free (g);
    return size;
}

// Captures the whole window into a PNG file and returns false if there is no window, no image, too
// little data or a failed write.
bool TopLevelWindow::screenshot (const std::string& pngPath) const
{
    if (!window)
        return false;
    auto* img = xcb_get_image_reply (C (connection),
                                     xcb_get_image (C (connection), XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                    window, 0, 0, static_cast<uint16_t> (width),
                                                    static_cast<uint16_t> (height), ~0u),
                                     nullptr);
    if (!img)
        return false;
    bool ok = false;
    // 24- and 32-bit visuals store one 32-bit word per pixel, as cairo's RGB24 does.
    if (xcb_get_image_data_length (img) >= width * height * 4)
    {
        cairo_surface_t* s = cairo_image_surface_create (CAIRO_FORMAT_RGB24, width, height);
        unsigned char* dst = cairo_image_surface_get_data (s);
        const int stride = cairo_image_surface_get_stride (s);
        const unsigned char* src = xcb_get_image_data (img);
        // Rows are copied one at a time because cairo's stride may exceed width * 4, while the
        // source rows are read as tightly packed.
        for (int y = 0; y < height; ++y)
            std::memcpy (dst + y * stride, src + y * width * 4,
                         static_cast<std::size_t> (width) * 4);
        // Tells cairo that its pixel buffer was changed directly, before the surface is written
        // out.
        cairo_surface_mark_dirty (s);
        ok = cairo_surface_write_to_png (s, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy (s);
    }
    free (img);
    return ok;
}

} // namespace TestHost

#endif
