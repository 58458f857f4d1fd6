// Which installed font family draws a font name: the one place where the editor's fonts meet the
// platform's.
#pragma once

#include <string>
#include <vector>

namespace VSTGUI
{

// The family the platform draws the named font with. The stock fonts are Arial, as VSTGUI's
// are; a platform without Arial draws them with a family of the same metrics.
std::string platformFontFamily (const std::string& name);

// Whether the platform's font system knows the family (each platform answers this one).
bool isFontFamilyInstalled (const std::string& family);

// The first of the families that is installed, else the fallback.
std::string firstInstalledFontFamily (const std::vector<std::string>& families,
                                      const std::string& fallback);

} // namespace VSTGUI
