// Stand-in for VSTGUI's UIViewSwitchContainer: shows one of its templates, chosen by a control's
// value.
#pragma once

#include "../lib/cviewcontainer.h"
#include <string>
#include <vector>

namespace VSTGUI
{

class UIViewSwitchContainer : public CViewContainer
{
public:
    enum AnimationStyle
    {
        kFadeInOut,
        kMoveInOut,
        kPushInOut,
    };

    explicit UIViewSwitchContainer (const CRect& size);

    void setTemplateNames (const std::vector<std::string>& names) { templateNames = names; }
    const std::vector<std::string>& getTemplateNames() const { return templateNames; }
    // The tag of the control whose value picks the template (-1: none).
    void setSwitchControlTag (int32 t) { switchTag = t; }
    int32 getSwitchControlTag() const { return switchTag; }
    void setAnimationStyle (AnimationStyle s) { animationStyle = s; }
    void setAnimationTime (uint32 ms) { animationTime = ms; }
    uint32 getAnimationTime() const { return animationTime; }

    // Each template is built once, as child i for name i; the description calls this when done.
    void templatesAdded();
    int32 getCurrentViewIndex() const { return current; }
    // Shows template index, fading over the animation time; the one it leaves takes no more input.
    void setCurrentViewIndex (int32 index, bool animate = true);
    // The template for a control's normalized value: n equal bins over 0..1.
    static int32 indexForValue (float normalized, int32 count);
    void setSwitchValue (float normalized, bool animate = true);

private:
    std::vector<std::string> templateNames;
    int32 switchTag{-1};
    AnimationStyle animationStyle{kFadeInOut};
    uint32 animationTime{120};
    int32 current{0};
};

} // namespace VSTGUI
