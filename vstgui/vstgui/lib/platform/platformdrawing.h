// What cairo drawing needs from the platform beyond the fonts' families: text options for each
// context and the release of the font system's caches.
#pragma once

typedef struct _cairo cairo_t;

namespace VSTGUI
{

// Sets the font options the platform's text is drawn with on a new context.
void applyPlatformTextOptions (cairo_t* cr);

// Draws UTF-8 text at the current point in the source colour, with the context's font.
void showPlatformText (cairo_t* cr, const char* utf8);

// Frees what the platform's font system keeps between drawings (the module is being unloaded).
void releasePlatformDrawingCaches();

} // namespace VSTGUI
