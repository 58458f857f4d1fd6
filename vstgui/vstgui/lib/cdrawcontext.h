// Stand-in for VSTGUI's CDrawContext: the one drawing interface every view uses (cairo behind it).
#pragma once

#include "ccolor.h"
#include "cfont.h"
#include "crect.h"
#include <string>
#include <vector>

namespace VSTGUI
{

enum CDrawStyle
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

class CDrawContext
{
public:
    // nativeContext is a cairo_t* whose device space is in pixels; the context scales by
    // scaleFactor.
    CDrawContext (void* nativeContext, double scaleFactor);
    ~CDrawContext();
    CDrawContext (const CDrawContext&) = delete;
    CDrawContext& operator= (const CDrawContext&) = delete;

    double getScaleFactor() const { return scaleFactor; }

    // State: every save is paired with a restore; the offset moves the origin for children.
    void saveGlobalState();
    void restoreGlobalState();
    void translate (const CPoint& offset);
    CPoint getOffset() const { return state.offset; }
    void setClipRect (const CRect& rect); // intersected with the current clip, in local coordinates
    void setGlobalAlpha (float alpha);
    float getGlobalAlpha() const { return state.alpha; }

    void setFillColor (const CColor& c) { state.fillColor = c; }
    void setFrameColor (const CColor& c) { state.frameColor = c; }
    void setFontColor (const CColor& c) { state.fontColor = c; }
    void setLineWidth (CCoord w) { state.lineWidth = w; }
    void setFont (const CFontRef& f) { state.font = f; }

    void drawRect (const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawRoundRect (const CRect& rect, CCoord radius, CDrawStyle style = kDrawStroked);
    void drawLine (const CPoint& from, const CPoint& to);
    // Draws the part of the bitmap that starts at offset (in bitmap coordinates) into dest.
    void drawBitmap (const CBitmap& bitmap, const CRect& dest, const CPoint& offset = {},
                     float alpha = 1.f);
    void drawString (const std::string& text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    CCoord getStringWidth (const std::string& text);

private:
    struct State
    {
        CPoint offset;
        CRect clip;
        float alpha{1.f};
        CColor fillColor{kWhiteCColor};
        CColor frameColor{kBlackCColor};
        CColor fontColor{kWhiteCColor};
        CCoord lineWidth{1.};
        CFontRef font;
    };
    void setSourceColor (const CColor& c);
    void applyFont();

    void* cr;
    double scaleFactor;
    State state;
    std::vector<State> stack;
};

// Frees cairo's and fontconfig's process-wide caches. Only for programs that own the whole
// process (tests, tools) at their very end; never inside a plug-in, whose host shares them.
void releaseDrawingCaches();

} // namespace VSTGUI
