// Stand-in for VSTGUI's CView: geometry, visibility, background picture, tooltip, mouse and keys.
#pragma once

#include "cbitmap.h"
#include "crect.h"
#include "events.h"
#include <string>
#include <vector>

namespace VSTGUI
{

class CView
{
public:
    explicit CView (const CRect& size);
    virtual ~CView();
    CView (const CView&) = delete;
    CView& operator= (const CView&) = delete;

    // Geometry, in the parent's coordinates.
    const CRect& getViewSize() const { return viewSize; }
    virtual void setViewSize (const CRect& rect, bool invalidate = true);
    CPoint& localToFrame (CPoint& point) const; // from this view's parent coordinates
    CPoint& frameToLocal (CPoint& point) const; // to this view's parent coordinates

    void setMouseEnabled (bool state);
    bool getMouseEnabled() const { return mouseEnabledState; }
    virtual void setVisible (bool state);
    bool isVisible() const { return visibleState; }
    void setAlphaValue (float alpha);
    float getAlphaValue() const { return alphaValue; }
    void setTransparency (bool state);
    bool getTransparency() const { return transparentState; }
    void setWantsFocus (bool state) { focusWantedState = state; }
    bool wantsFocus() const { return focusWantedState; }
    virtual void setBackground (const CBitmapRef& bitmap);
    CBitmap* getDrawBackground() const { return backgroundBitmap.get(); }
    void setTooltipText (const std::string& text) { tooltipString = text; }
    const std::string& getTooltipText() const { return tooltipString; }

    // Tree.
    CViewContainer* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }
    bool isAttached() const { return parentFrame != nullptr; }
    virtual bool attached (CViewContainer* parent);
    virtual bool removed (CViewContainer* parent);
    virtual CViewContainer* asViewContainer() { return nullptr; }
    // True when this view and every parent up to the frame are visible.
    bool isVisibleInFrame() const;

    // Drawing. invalid() marks the whole view for redraw and clears the dirty flag.
    virtual void draw (CDrawContext* context);
    virtual void drawRect (CDrawContext* context, const CRect& updateRect);
    virtual void invalid();
    virtual void invalidRect (const CRect& rect);
    virtual void setDirty (bool state = true) { dirtyState = state; }
    virtual bool isDirty() const { return dirtyState; }

    // Input; "where" is in the parent's coordinates.
    virtual bool hitTest (const CPoint& where, const CButtonState& buttons = -1);
    virtual CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual void onMouseWheelEvent (MouseWheelEvent& event);
    // Keys: 1 when the view used the key, -1 when it leaves it to others.
    virtual int32 onKeyDown (VstKeyCode& key);
    virtual int32 onKeyUp (VstKeyCode& key);
    virtual void takeFocus();
    virtual void looseFocus();
    // Ends whatever the user is doing with this view (drag, wheel gesture, typing) at once.
    virtual void cancelInteraction() {}

    void registerViewListener (IViewListener* listener);
    void unregisterViewListener (IViewListener* listener);

    // A sub-controller created for this view's scope; the view owns and deletes it.
    void setController (IController* controller);
    IController* getController() const { return viewController; }

protected:
    void setRootFrame (CFrame* root) { parentFrame = root; }
    template <typename F> void forEachListener (F f)
    {
        auto copy = viewListeners;
        for (auto* l : copy)
            f (l);
    }

private:
    CRect viewSize;
    CViewContainer* parentView{nullptr};
    CFrame* parentFrame{nullptr};
    CBitmapRef backgroundBitmap;
    std::string tooltipString;
    std::vector<IViewListener*> viewListeners;
    IController* viewController{nullptr};
    float alphaValue{1.f};
    bool mouseEnabledState{true};
    bool visibleState{true};
    bool transparentState{false};
    bool focusWantedState{false};
    bool dirtyState{false};
};

} // namespace VSTGUI
