// Font families on Linux, through fontconfig: Arial is drawn with Liberation Sans, whose glyphs
// have Arial's widths, so that every text takes the room it takes with Arial.
#include "../platformfonts.h"

#include <fontconfig/fontconfig.h>

namespace VSTGUI
{

bool isFontFamilyInstalled (const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild (FC_FAMILY, nullptr);
    FcFontSet* fonts = objects ? FcFontList (nullptr, pattern, objects) : nullptr;
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy (fonts);
    if (objects)
        FcObjectSetDestroy (objects);
    FcPatternDestroy (pattern);
    return found;
}

std::string platformFontFamily (const std::string& name)
{
    if (name != "Arial")
        return name;
    // Without Liberation Sans the system's sans-serif family stands in, a little wider.
    static const std::string arial = firstInstalledFontFamily ({"Liberation Sans"}, "Sans");
    return arial;
}

} // namespace VSTGUI
