// Font families on Windows, through GDI: Arial is there, and cairo's Windows font backend takes a
// face name as it is, so "Sans", which names no Windows face, is drawn with Arial too.
#include "../platformfonts.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace VSTGUI
{

namespace
{

int CALLBACK noteFound (const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*> (found) = true;
    return 0; // one is enough
}

} // namespace

bool isFontFamilyInstalled (const std::string& family)
{
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    const int n =
        MultiByteToWideChar (CP_UTF8, 0, family.c_str(), -1, font.lfFaceName, LF_FACESIZE);
    if (n <= 1)
        return false;
    HDC dc = GetDC (nullptr);
    if (!dc)
        return false;
    bool found = false;
    EnumFontFamiliesExW (dc, &font, noteFound, reinterpret_cast<LPARAM> (&found), 0);
    ReleaseDC (nullptr, dc);
    return found;
}

std::string platformFontFamily (const std::string& name)
{
    return name == "Sans" ? "Arial" : name;
}

} // namespace VSTGUI
