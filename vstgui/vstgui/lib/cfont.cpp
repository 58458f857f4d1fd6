// The stock fonts: VSTGUI's names mapped onto the system's sans-serif family.
#include "cfont.h"

namespace VSTGUI
{

CFontRef getStockFont (const std::string& name)
{
    static const CFontRef normal = std::make_shared<CFontDesc> ("Sans", 12);
    static const CFontRef system = std::make_shared<CFontDesc> ("Sans", 12);
    static const CFontRef small = std::make_shared<CFontDesc> ("Sans", 11);
    static const CFontRef smaller = std::make_shared<CFontDesc> ("Sans", 10);
    static const CFontRef smallest = std::make_shared<CFontDesc> ("Sans", 9);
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
