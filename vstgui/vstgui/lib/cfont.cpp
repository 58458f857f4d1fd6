// The stock fonts: VSTGUI's names, families and sizes; the platform picks what draws them.
#include "cfont.h"

namespace VSTGUI
{

CFontRef getStockFont (const std::string& name)
{
    // Each stock font is built once, on first use, and the same shared object is returned on every
    // later lookup. Any other name, including an unknown or empty one, yields null.
    static const CFontRef normal = std::make_shared<CFontDesc> ("Arial", 12);
    static const CFontRef system = std::make_shared<CFontDesc> ("Sans", 12);
    static const CFontRef small = std::make_shared<CFontDesc> ("Arial", 11);
    static const CFontRef smaller = std::make_shared<CFontDesc> ("Arial", 10);
    static const CFontRef smallest = std::make_shared<CFontDesc> ("Arial", 9);
    if (name == "~ NormalFont")
        return normal;
    if (name == "~ SystemFont")
        return system;
    if (name == "~ NormalFontSmall")
        return small;
    if (name == "~ NormalFontSmaller")
        return smaller;
    if (name == "~ NormalFontVerySmall")
        return smallest;
    return nullptr;
}

} // namespace VSTGUI
