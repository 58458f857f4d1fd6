// Stand-in for VSTGUI's IController: a listener of controls that can also check and create views.
#pragma once

#include "../lib/controls/icontrollistener.h"

namespace VSTGUI
{

class IController : public IControlListener
{
public:
    // Called for each view made in this controller's scope; returns the view to keep.
    virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
                               const IUIDescription* /*description*/)
    {
        return view;
    }
    virtual IControlListener* getControlListener (UTF8StringPtr /*controlTagName*/) { return this; }
    virtual CView* createView (const UIAttributes& /*attributes*/,
                               const IUIDescription* /*description*/)
    {
        return nullptr;
    }
    virtual IController* createSubController (UTF8StringPtr /*name*/,
                                              const IUIDescription* /*description*/)
    {
        return nullptr;
    }
};

} // namespace VSTGUI
