// Drawing on Linux: cairo's own font options (fontconfig's), fontconfig's caches, and pixman kept
// resident.
#include "../platformdrawing.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace VSTGUI
{

namespace
{
// pixman (under cairo) allocates its tables when it loads and never frees them. When a host
// unloads the module, pixman would go with it and that memory would be lost on every reload:
// keep it resident once loaded.
const bool pixmanPinned =
    dlopen ("libpixman-1.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
} // namespace

void applyPlatformTextOptions (cairo_t*)
{
    // fontconfig's settings, which cairo follows by default, already give smooth text.
}

void showPlatformText (cairo_t* cr, const char* utf8)
{
    cairo_show_text (cr, utf8);
}

void releasePlatformDrawingCaches()
{
    FcFini();
}

} // namespace VSTGUI
