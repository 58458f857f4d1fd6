// Stand-in for VSTGUI's CParamDisplay and CTextLabel: a value or a fixed text in a framed box.
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "ccontrol.h"
#include <functional>
#include <string>

namespace VSTGUI
{

// Draws the control's value as text in a box; every setter stores its value and then calls
// invalid() so that the next draw picks the change up.
class CParamDisplay : public CControl
{
public:
    // Bits that can be combined; CTextEdit reads kDoubleClickStyle to open for typing only on a
    // double click.
    enum Style : int32
    {
        kShadowText = 1 << 0,
        kNoTextStyle = 1 << 1,
        kNoDrawStyle = 1 << 2,
        kNoFrame = 1 << 3,
        kRoundRectStyle = 1 << 4,
        // CTextEdit::onMouseDown tests this bit: with it set, a single press is left to the view
        // beneath the field.
        kDoubleClickStyle = 1 << 5,
    };
    using ValueToStringFunction =
        std::function<bool (float value, std::string& result, CParamDisplay* display)>;

    CParamDisplay (const CRect& size, CBitmapRef background = nullptr, int32 style = 0);

    void setFont (const CFontRef& f)
    {
        font = f;
        invalid();
    }
    const CFontRef& getFont() const { return font; }
    void setFontColor (const CColor& c)
    {
        fontColor = c;
        invalid();
    }
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor (const CColor& c)
    {
        backColor = c;
        invalid();
    }
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor (const CColor& c)
    {
        frameColor = c;
        invalid();
    }
    const CColor& getFrameColor() const { return frameColor; }
    void setShadowColor (const CColor& c)
    {
        shadowColor = c;
        invalid();
    }
    void setFrameWidth (CCoord w)
    {
        frameWidth = w;
        invalid();
    }
    CCoord getFrameWidth() const { return frameWidth; }
    void setRoundRectRadius (CCoord r)
    {
        roundRectRadius = r;
        invalid();
    }
    void setHoriAlign (CHoriTxtAlign a)
    {
        horiAlign = a;
        invalid();
    }
    void setTextShadowOffset (const CPoint& p)
    {
        shadowOffset = p;
        invalid();
    }
    const CPoint& getTextShadowOffset() const { return shadowOffset; }
    void setPrecision (int32 p)
    {
        // Out-of-range digit counts are clamped rather than rejected: 20 is stored as 12 and -1 as
        // 0.
        precision = std::clamp<int32> (p, 0, 12);
        invalid();
    }
    // Virtual, so a subclass can react to a style change; draw, drawBack and drawText read the
    // style on every call.
    virtual void setStyle (int32 s)
    {
        style = s;
        invalid();
    }
    int32 getStyle() const { return style; }

    // Invalidates because the shown text may change; an empty function makes formatValue fall back
    // to the precision.
    void setValueToStringFunction (ValueToStringFunction f)
    {
        valueToString = std::move (f);
        invalid();
    }
    // The text the display shows for a value: through the function when set, else by precision.
    std::string formatValue (float v);

    void draw (CDrawContext* context) override;

protected:
    void drawBack (CDrawContext* context);
    void drawText (CDrawContext* context, const std::string& text);

    // Set to kNormalFont() by the constructor.
    CFontRef font;
    CColor fontColor{kWhiteCColor};
    CColor backColor{kBlackCColor};
    CColor frameColor{kBlackCColor};
    CColor shadowColor{kBlackCColor};
    CCoord frameWidth{1};
    // Only used when kRoundRectStyle is set, for both the fill and the frame.
    CCoord roundRectRadius{6};
    CHoriTxtAlign horiAlign{kCenterText};
    // Shift of the shadow text, used only with kShadowText.
    CPoint shadowOffset{1, 1};
    int32 precision{2};
    // Has no default; the constructor always sets it.
    int32 style;
    // When empty, formatValue formats by precision.
    ValueToStringFunction valueToString;
};

// Shows a fixed text instead of the value; the value still exists but draw ignores it.
class CTextLabel : public CParamDisplay
{
public:
    CTextLabel (const CRect& size, const std::string& text = "", CBitmapRef background = nullptr,
                int32 style = 0);
    virtual void setText (const std::string& t);
    const std::string& getText() const { return text; }
    void draw (CDrawContext* context) override;

protected:
    // Changed through setText, which redraws only on a real change.
    std::string text;
};

} // namespace VSTGUI
