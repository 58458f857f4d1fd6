// Creators of the text views: value display, label, text field and option menu.
#include "../../lib/controls/coptionmenu.h"
#include "../../lib/controls/ctextedit.h"
#include "../uiviewfactory.h"
#include "creatorhelpers.h"

namespace VSTGUI
{

using namespace CreatorHelpers;

namespace
{

// A missing or non-boolean attribute leaves the style alone. true ORs the flag in, and false masks
// it out, keeping the other bits. Example: style 0b0101 with flag 0b0100 and false gives 0b0001.
void applyStyleFlag (CParamDisplay* p, const UIAttributes& a, const char* name, int32 flag)
{
    bool b;
    if (a.getBooleanAttribute (name, b))
        p->setStyle (b ? (p->getStyle() | flag) : (p->getStyle() & ~flag));
}

class CParamDisplayCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CParamDisplay"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    // Starts with an empty rect, so the size comes only from attributes applied elsewhere.
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CParamDisplay (CRect (0, 0, 0, 0));
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        auto* p = dynamic_cast<CParamDisplay*> (view);
        // A view of another type is not an error here: apply reports success and changes nothing.
        if (!p)
            return true;
        CFontRef font;
        if (getFont (a, "font", d, font))
            p->setFont (font);
        CColor c;
        if (getColor (a, "font-color", d, c))
            p->setFontColor (c);
        if (getColor (a, "back-color", d, c))
            p->setBackColor (c);
        if (getColor (a, "frame-color", d, c))
            p->setFrameColor (c);
        if (getColor (a, "shadow-color", d, c))
            p->setShadowColor (c);
        float f;
        // A negative width or radius is ignored silently rather than failing apply.
        if (getFloat (a, "frame-width", f) && f >= 0)
            p->setFrameWidth (f);
        if (getFloat (a, "round-rect-radius", f) && f >= 0)
            p->setRoundRectRadius (f);
        int32 i;
        // Precision must be within 0..12 inclusive. A value outside that, for example 13, is
        // ignored and the old precision stays.
        if (getCount (a, "value-precision", 12, i))
            p->setPrecision (i);
        // Only "left", "center" and "right" are recognised. Any other string keeps the current
        // alignment.
        if (const std::string* align = a.getAttributeValue ("text-alignment"))
        {
            if (*align == "left")
                p->setHoriAlign (kLeftText);
            else if (*align == "center")
                p->setHoriAlign (kCenterText);
            else if (*align == "right")
                p->setHoriAlign (kRightText);
        }
        CPoint shadow;
        bool present;
        // This is the only attribute whose bad value makes apply fail. Because the return comes
        // first, the style flags below are not applied in that case, while the font, colours and
        // precision set above stay set.
        if (!getBoundedPoint (a, "text-shadow-offset", shadow, present))
            return false;
        if (present)
            p->setTextShadowOffset (shadow);
        // Each style attribute toggles its own bit independently. A missing one leaves that bit as
        // it was.
        applyStyleFlag (p, a, "style-round-rect", CParamDisplay::kRoundRectStyle);
        applyStyleFlag (p, a, "style-no-frame", CParamDisplay::kNoFrame);
        applyStyleFlag (p, a, "style-no-text", CParamDisplay::kNoTextStyle);
        applyStyleFlag (p, a, "style-no-draw", CParamDisplay::kNoDrawStyle);
        applyStyleFlag (p, a, "style-shadow-text", CParamDisplay::kShadowText);
        return true;
    }
};

class CTextLabelCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CTextLabel"; }
    IdStringPtr getBaseViewName() const override { return "CParamDisplay"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CTextLabel (CRect (0, 0, 0, 0));
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        // Any title, including an empty string, replaces the label text. A view that isn't a
        // CTextLabel is skipped, and apply still succeeds.
        if (auto* l = dynamic_cast<CTextLabel*> (view))
            if (const std::string* t = a.getAttributeValue ("title"))
                l->setText (*t);
        return true;
    }
};

class CTextEditCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CTextEdit"; }
    IdStringPtr getBaseViewName() const override { return "CTextLabel"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        // Created with no listener and tag -1.
        return new CTextEdit (CRect (0, 0, 0, 0), nullptr, -1);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        if (auto* t = dynamic_cast<CTextEdit*> (view))
            applyStyleFlag (t, a, "style-doubleclick", CParamDisplay::kDoubleClickStyle);
        return true;
    }
};

class COptionMenuCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "COptionMenu"; }
    IdStringPtr getBaseViewName() const override { return "CParamDisplay"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new COptionMenu (CRect (0, 0, 0, 0));
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        if (auto* m = dynamic_cast<COptionMenu*> (view))
        {
            // Both menu flags use the same set-or-clear logic as the display style flags.
            applyStyleFlag (m, a, "menu-popup-style", COptionMenu::kPopupStyle);
            applyStyleFlag (m, a, "menu-check-style", COptionMenu::kCheckStyle);
        }
        return true;
    }
};

} // namespace

void registerTextViewCreators()
{
    // The creators are function-local statics, so they are built on the first call and outlive the
    // factory's references to them. A second call passes the same objects to the factory again.
    static CParamDisplayCreator display;
    static CTextLabelCreator label;
    static CTextEditCreator edit;
    static COptionMenuCreator menu;
    UIViewFactory::registerViewCreator (display);
    UIViewFactory::registerViewCreator (label);
    UIViewFactory::registerViewCreator (edit);
    UIViewFactory::registerViewCreator (menu);
}

} // namespace VSTGUI
