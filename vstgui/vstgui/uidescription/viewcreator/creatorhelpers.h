// Small helpers the view creators share: bitmaps, colours, fonts and bounded geometry by attribute.
#pragma once

#include "../iuidescription.h"
#include "../uiattributes.h"
#include "../uidescription.h"
#include <cmath>

namespace VSTGUI
{
namespace CreatorHelpers
{

// Returns false only when the attribute is missing or there is no description. An empty value
// still returns true with out set to null, so the caller clears the bitmap. Any other value sets
// out to whatever the description returns for that name, which may be null.
inline bool getBitmap (const UIAttributes& a, const char* name, const IUIDescription* d,
                       CBitmapRef& out)
{
    const std::string* v = a.getAttributeValue (name);
    if (!v || !d)
        return false;
    out = v->empty() ? nullptr : d->getBitmap (*v);
    return true;
}

inline bool getColor (const UIAttributes& a, const char* name, const IUIDescription* d, CColor& out)
{
    const std::string* v = a.getAttributeValue (name);
    // True only when the attribute exists, a description is given and the description resolves the
    // name. Callers should read out only on true.
    return v && d && d->getColor (*v, out);
}

inline bool getFont (const UIAttributes& a, const char* name, const IUIDescription* d,
                     CFontRef& out)
{
    const std::string* v = a.getAttributeValue (name);
    if (!v || !d)
        return false;
    CFontRef f = d->getFont (*v);
    // Unlike getBitmap, a name the description can't resolve returns false and leaves out
    // untouched, so the caller keeps its current font.
    if (!f)
        return false;
    out = f;
    return true;
}

// A coordinate pair inside the bounds a description may use; absent is fine, out of bounds is not.
inline bool getBoundedPoint (const UIAttributes& a, const char* name, CPoint& out, bool& present)
{
    // present tells an absent attribute (true, present false, out unchanged) apart from one that
    // was given and is valid.
    present = a.hasAttribute (name);
    if (!present)
        return true;
    CPoint p;
    // Each coordinate's magnitude must not exceed kMaxCoordinate. A malformed point, or one with
    // either axis past that limit, fails the whole call and leaves out unchanged.
    if (!a.getPointAttribute (name, p) || std::abs (p.x) > UIDescription::kMaxCoordinate ||
        std::abs (p.y) > UIDescription::kMaxCoordinate)
        return false;
    out = p;
    return true;
}

inline bool getFloat (const UIAttributes& a, const char* name, float& out)
{
    double d;
    // Magnitudes above 1e9 are rejected before narrowing to float. For example, 2e9 returns false
    // with out unchanged. A missing attribute also returns false, so absent and bad values look
    // the same.
    if (!a.getDoubleAttribute (name, d) || std::abs (d) > 1e9)
        return false;
    out = static_cast<float> (d);
    return true;
}

inline bool getCount (const UIAttributes& a, const char* name, int32 maxValue, int32& out)
{
    int32 i;
    // The accepted range is 0 to maxValue inclusive. With maxValue 12, both 13 and -1 return false
    // and leave out unchanged.
    if (!a.getIntegerAttribute (name, i) || i < 0 || i > maxValue)
        return false;
    out = i;
    return true;
}

} // namespace CreatorHelpers
} // namespace VSTGUI
