// Creators of the plain view, the container and the switch container.
#include "../../lib/cview.h"
#include "../../lib/cviewcontainer.h"
#include "../uiviewfactory.h"
#include "../uiviewswitchcontainer.h"
#include "creatorhelpers.h"

namespace VSTGUI
{

using namespace CreatorHelpers;

namespace
{

// This creator is the root of the chain: its base name is empty, and it handles the geometry and
// common flags of every view.
class CViewCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CView"; }
    IdStringPtr getBaseViewName() const override { return ""; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CView (CRect());
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        // Starting from the current rect lets an attribute set only origin or only size. Example:
        // view (10,10,110,60) with origin "0,0" keeps size (100,50) and becomes (0,0,100,50).
        CPoint origin = view->getViewSize().getTopLeft(), size = view->getViewSize().getSize();
        bool hasOrigin, hasSize;
        // Out-of-range coordinates or a negative size fail apply before any setter runs, so a
        // rejected view keeps all its old properties. Short-circuiting skips reading size once
        // origin fails.
        if (!getBoundedPoint (a, "origin", origin, hasOrigin) ||
            !getBoundedPoint (a, "size", size, hasSize) || size.x < 0 || size.y < 0)
            return false;
        // The view is resized only when one of the two attributes was present, so a view with
        // neither keeps its created size.
        if (hasOrigin || hasSize)
            view->setViewSize (CRect (origin, size));
        bool b;
        if (a.getBooleanAttribute ("transparent", b))
            view->setTransparency (b);
        if (a.getBooleanAttribute ("mouse-enabled", b))
            view->setMouseEnabled (b);
        if (a.getBooleanAttribute ("wants-focus", b))
            view->setWantsFocus (b);
        if (a.getBooleanAttribute ("visible", b))
            view->setVisible (b);
        float alpha;
        // Opacity is bounded only by getFloat's ±1e9 limit. No 0..1 range is enforced here.
        if (getFloat (a, "opacity", alpha))
            view->setAlphaValue (alpha);
        if (const std::string* t = a.getAttributeValue ("tooltip"))
            view->setTooltipText (*t);
        CBitmapRef bitmap;
        // An empty "bitmap" value sets a null background, clearing any existing one.
        if (getBitmap (a, "bitmap", d, bitmap))
            view->setBackground (bitmap);
        return true;
    }
};

class CViewContainerCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CViewContainer"; }
    IdStringPtr getBaseViewName() const override { return "CView"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        // Created at 100×100, which stays unless a "size" attribute is given.
        return new CViewContainer (CRect (0, 0, 100, 100));
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        // A view that isn't a container is accepted unchanged.
        auto* c = view->asViewContainer();
        if (!c)
            return true;
        CColor color;
        if (getColor (a, "background-color", d, color))
            c->setBackgroundColor (color);
        return true;
    }
};

class UIViewSwitchContainerCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "UIViewSwitchContainer"; }
    IdStringPtr getBaseViewName() const override { return "CViewContainer"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new UIViewSwitchContainer (CRect (0, 0, 100, 100));
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        auto* sw = dynamic_cast<UIViewSwitchContainer*> (view);
        if (!sw)
            return true;
        std::vector<std::string> names;
        if (a.getStringArrayAttribute ("template-names", names))
            sw->setTemplateNames (names);
        // The control name is turned into a tag through the description, so nothing happens
        // without one.
        if (const std::string* ctl = a.getAttributeValue ("template-switch-control"); ctl && d)
            sw->setSwitchControlTag (d->getTagForName (*ctl));
        // Only "fade", "move" and "push" are recognised. Other values keep the current style.
        if (const std::string* style = a.getAttributeValue ("animation-style"))
        {
            if (*style == "fade")
                sw->setAnimationStyle (UIViewSwitchContainer::kFadeInOut);
            else if (*style == "move")
                sw->setAnimationStyle (UIViewSwitchContainer::kMoveInOut);
            else if (*style == "push")
                sw->setAnimationStyle (UIViewSwitchContainer::kPushInOut);
        }
        int32 ms;
        // The time must be within 0..60000. The non-negative check makes the cast to uint32 exact.
        if (getCount (a, "animation-time", 60000, ms))
            sw->setAnimationTime (static_cast<uint32> (ms));
        return true;
    }
};

} // namespace

void registerContainerViewCreators()
{
    // The same function-local static lifetime applies as for the text creators: built once, and
    // registered again on every call.
    static CViewCreator view;
    static CViewContainerCreator container;
    static UIViewSwitchContainerCreator switchContainer;
    UIViewFactory::registerViewCreator (view);
    UIViewFactory::registerViewCreator (container);
    UIViewFactory::registerViewCreator (switchContainer);
}

} // namespace VSTGUI
