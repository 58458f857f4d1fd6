// The platform-independent half of the font lookup.
#include "platformfonts.h"

namespace VSTGUI
{

std::string firstInstalledFontFamily (const std::vector<std::string>& families,
                                      const std::string& fallback)
{
    for (const auto& family : families)
        if (isFontFamilyInstalled (family))
            return family;
    return fallback;
}

} // namespace VSTGUI
