// Stand-in for VSTGUI's CControl: a view with a tag, a value in [min, max], edits and wheel
// gestures.
#pragma once

#include "../cview.h"
#include "icontrollistener.h"

namespace VSTGUI
{

class CVSTGUITimer;

// Control styles (the values the description's attributes map onto): the orientation of sliders
// and meters, and the side a slider's handle starts from.
enum CSliderStyle : int32
{
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,
};

class CControl : public CView
{
public:
    CControl (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
              CBitmapRef background = nullptr);
    ~CControl() override;

    virtual void setValue (float val);
    float getValue() const { return value; }
    virtual void setValueNormalized (float val);
    float getValueNormalized() const;
    virtual void setMin (float val);
    float getMin() const { return vmin; }
    virtual void setMax (float val);
    float getMax() const { return vmax; }
    float getRange() const { return vmax - vmin; }
    void setDefaultValue (float val) { defaultValue = val; }
    void setWheelInc (float val) { wheelInc = val; }
    float getWheelInc() const { return wheelInc; }

    virtual void setTag (int32 val);
    int32 getTag() const { return tag; }
    void setListener (IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }

    // Tells the listener that the value changed.
    virtual void valueChanged();
    // Edits nest; the listener hears only the outermost begin and end.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    bool isDirty() const override;
    void setDirty (bool state = true) override;

    // A click with the default-value modifier puts the control at its default; true when it did.
    bool checkDefaultValue (const CButtonState& buttons);

    // Wheel steps form one gesture: it begins with the first step and ends 500 ms after the last.
    static void onMouseWheelEditing (CControl* control);
    static constexpr uint32 kWheelEditTimeoutMs = 500;

    void cancelInteraction() override;
    bool removed (CViewContainer* parent) override;

    // The modifier that makes wheel steps ten times finer; Shift unless the host program changes
    // it.
    static ModifierKey kZoomModifier;
    static int32 kDefaultValueModifier;

protected:
    void endWheelEdit();
    // Redraws and reports when the value moved since it was last drawn.
    void reportIfDirty();

    float value{0.f};
    float oldValue{1.f};
    float vmin{0.f};
    float vmax{1.f};
    float defaultValue{0.5f};
    float wheelInc{0.1f};
    int32 tag;
    IControlListener* listener;
    int32 editing{0};
    std::unique_ptr<CVSTGUITimer> wheelEditTimer;
    CFrame* wheelEditFrame{nullptr};
    bool wheelEditOpen{false};
};

} // namespace VSTGUI
