// Stand-in for VSTGUI's CPoint: a point in view coordinates.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

class CPoint
{
public:
    // Both coordinates default to zero, so CPoint() is the origin.
    constexpr CPoint (CCoord px = 0, CCoord py = 0) : x (px), y (py) {}
    // Moves this point in place and returns it, so calls can be chained; operator+ and operator-
    // leave both operands unchanged and return a new point.
    CPoint& offset (CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset (const CPoint& p) { return offset (p.x, p.y); }
    CPoint operator+ (const CPoint& p) const { return {x + p.x, y + p.y}; }
    CPoint operator- (const CPoint& p) const { return {x - p.x, y - p.y}; }
    // Compares both coordinates exactly, with no tolerance.
    bool operator== (const CPoint& p) const { return x == p.x && y == p.y; }
    bool operator!= (const CPoint& p) const { return !(*this == p); }

    CCoord x;
    CCoord y;
};

} // namespace VSTGUI
