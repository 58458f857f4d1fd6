// Stand-in for VSTGUI's CColor and its stock colours (the ones this editor names).
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// Plain 8-bit RGBA colour. The default constructor gives opaque white, and equality compares all
// four channels, so two colours that differ only in alpha are unequal.
struct CColor
{
    constexpr CColor (uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, uint8_t a = 255)
        : red (r), green (g), blue (b), alpha (a)
    {
    }
    bool operator== (const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!= (const CColor& o) const { return !(*this == o); }

    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

// Its alpha is zero, so setSourceColor turns it into a fully transparent source and drawing with
// it changes nothing.
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
// The channels are 127, so they become 127/255 (about 0.498) in cairo, not exactly one half.
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};

} // namespace VSTGUI
