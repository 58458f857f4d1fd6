// What cairo drawing needs from the platform beyond the fonts' families: text options for each
// context and the release of the font system's caches.
#pragma once

typedef struct _cairo cairo_t;

namespace VSTGUI
{

// Sets the font options the platform's text is drawn with on a new context.
void applyPlatformTextOptions (cairo_t* cr);

// Frees what the platform's font system keeps between drawings (the module is being unloaded).
void releasePlatformDrawingCaches();

} // namespace VSTGUI
