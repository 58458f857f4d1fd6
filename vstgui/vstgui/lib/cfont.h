// Stand-in for VSTGUI's font description: a family name and a size in points.
#pragma once

#include "vstguifwd.h"
#include <string>

namespace VSTGUI
{

class CFontDesc
{
public:
    CFontDesc (std::string n = "Sans", CCoord s = 12, int32 st = 0)
        : name (std::move (n)), size (s), style (st)
    {
    }
    const std::string& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32 getStyle() const { return style; }

    enum Style : int32
    {
        kNormalFace = 0,
        kBoldFace = 1 << 1,
        kItalicFace = 1 << 2,
    };

private:
    std::string name;
    CCoord size;
    int32 style;
};

using CFontRef = SharedPointer<CFontDesc>;

// The stock fonts the description can name ("~ NormalFont" and its siblings).
CFontRef getStockFont (const std::string& name);
inline CFontRef kNormalFont()
{
    return getStockFont ("~ NormalFont");
}

} // namespace VSTGUI
