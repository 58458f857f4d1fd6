// Stand-in for VSTGUI's CFrame: the root view that meets the platform (window or offscreen).
#pragma once

#include "animation/animator.h"
#include "cviewcontainer.h"
#include "platform/iplatformframe.h"

namespace VSTGUI
{

class CVSTGUITimer;

class CFrame : public CViewContainer
{
public:
    explicit CFrame (const CRect& size);
    ~CFrame() override;

    bool open (IPlatformFrame* platform);
    void close(); // ends every gesture, closes overlays and detaches from the platform
    IPlatformFrame* getPlatformFrame() const { return platformFrame; }
    double getScaleFactor() const { return platformFrame ? platformFrame->getScaleFactor() : 1.; }
    uint64_t getTicks() const { return platformFrame ? platformFrame->getTicks() : 0; }

    // Called by the platform, in frame coordinates.
    void platformDrawRect (CDrawContext* context, const CRect& rect);
    CMouseEventResult platformOnMouseDown (CPoint where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseMoved (CPoint where, const CButtonState& buttons);
    CMouseEventResult platformOnMouseUp (CPoint where, const CButtonState& buttons);
    void platformOnMouseExited();
    bool platformOnMouseWheel (MouseWheelEvent& event);
    // Keys go to the focus view, then the views around it, then an open overlay; a Tab nobody
    // used moves the focus (Shift-Tab backwards). True when something used the key.
    bool platformOnKeyDown (VstKeyCode& key);
    bool platformOnKeyUp (VstKeyCode& key);
    // Timers, animations and tooltips; the platform calls this about sixty times a second.
    void idle();

    void invalidRect (const CRect& rect) override;

    // The view that gets moves and the release after it took a press.
    void setMouseCaptureView (CView* view) { captureView = view; }
    CView* getMouseCaptureView() const { return captureView; }
    // Cancels the gesture of any view inside root (root included), as when root is hidden or
    // removed.
    void cancelInteractionsInside (CView* root);

    void setFocusView (CView* view);
    CView* getFocusView() const { return focusView; }
    // The mark drawn round the focused view (not round a field being typed into, which shows
    // its own box), in view units, so it scales with the editor.
    void setFocusDrawingEnabled (bool state);
    bool focusDrawingEnabled() const { return focusDrawing; }
    static constexpr CCoord kFocusWidth = 1.5;
    static constexpr CCoord kFocusRadius = 3;
    static inline const CColor kFocusColor{110, 170, 255, 230};
    // From oldFocus (null: the focus view) to the next view that takes focus; past the last one
    // the focus goes and false comes back, and the next move starts again from the first.
    bool advanceNextFocusView (CView* oldFocus, bool reverse = false) override;

    // A modal overlay (menu list, splash picture) takes every mouse event until it ends.
    bool setModalView (CView* view);
    CView* getModalView() const { return modalView; }
    void endModalView(); // removes and deletes the overlay after the current event

    Animation::Animator* getAnimator() { return &animator; }

    // The tooltip currently shown, empty when none.
    const std::string& getShownTooltip() const { return tooltipText; }
    static constexpr uint32 kTooltipDelayMs = 1000;

    // Called by views as they leave the tree.
    void onViewRemoved (CView* view);

private:
    friend class CVSTGUITimer;
    void addTimer (CVSTGUITimer* t);
    void removeTimer (CVSTGUITimer* t);
    void hideTooltip();
    void drawTooltip (CDrawContext* context);
    void drawFocus (CDrawContext* context);
    // The focused view's area with its mark, in frame coordinates; empty when no mark shows.
    CRect focusMarkRect() const;
    void flushDeferred();
    CPoint toParentOf (const CView* view, CPoint frameWhere) const;
    template <typename Handler> bool dispatchKey (VstKeyCode& key, Handler handler);

    IPlatformFrame* platformFrame{nullptr};
    CView* captureView{nullptr};
    CView* focusView{nullptr};
    CView* modalView{nullptr};
    bool focusDrawing{true};
    std::vector<CView*> toDelete;
    std::vector<CVSTGUITimer*> timers;
    Animation::Animator animator;

    CPoint mousePos;
    bool mouseInside{false};
    CView* hoverView{nullptr};
    uint64_t hoverSince{0};
    std::string tooltipText;
    CRect tooltipRect;
};

} // namespace VSTGUI
