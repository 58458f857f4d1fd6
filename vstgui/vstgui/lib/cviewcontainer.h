// Stand-in for VSTGUI's CViewContainer: owns its children, draws them in order, routes input.
#pragma once

#include "ccolor.h"
#include "cview.h"

namespace VSTGUI
{

class CViewContainer : public CView
{
public:
    explicit CViewContainer (const CRect& size);
    ~CViewContainer() override;

    CViewContainer* asViewContainer() override { return this; }

    // Children are drawn first to last; the container deletes them.
    bool addView (CView* view);
    bool removeView (CView* view, bool withDelete = true);
    void removeAll();
    std::size_t getNbViews() const { return children.size(); }
    CView* getView (std::size_t index) const
    {
        return index < children.size() ? children[index] : nullptr;
    }
    const std::vector<CView*>& getChildren() const { return children; }
    bool isChild (const CView* view, bool deep = false) const;

    void setBackgroundColor (const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }

    bool attached (CViewContainer* parent) override;
    bool removed (CViewContainer* parent) override;
    void drawRect (CDrawContext* context, const CRect& updateRect) override;
    void invalid() override;
    void invalidRect (const CRect& rect) override; // rect in this container's own coordinates
    void setVisible (bool state) override;
    void cancelInteraction() override;

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    void onMouseWheelEvent (MouseWheelEvent& event) override;

    // The topmost visible view with a tooltip that a press at a point (in the parent's
    // coordinates) would reach.
    CView* findTooltipView (const CPoint& where) const;

    // Gives the focus to the next view after oldFocus (null: from the start) that takes it, in
    // drawing order or against it, into visible containers; false when there is none left.
    virtual bool advanceNextFocusView (CView* oldFocus, bool reverse = false);

protected:
    virtual void drawBackgroundRect (CDrawContext* context, const CRect& rect);

private:
    std::vector<CView*> children;
    CColor backgroundColor{kTransparentCColor};
};

} // namespace VSTGUI
