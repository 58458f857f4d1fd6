// Stand-in for VSTGUI's VST 3 editor binding: the delegate the edit controller implements.
// The editor itself (a plug-in view over a UI description) joins this header with the window code.
#pragma once

#include "../lib/cpoint.h"
#include "../uidescription/icontroller.h"

namespace VSTGUI {

class VST3Editor;
class COptionMenu;

// Everything has VSTGUI's default: no custom views, no context menu, no private parameters.
class VST3EditorDelegate
{
public:
    virtual ~VST3EditorDelegate () = default;
    virtual CView* createCustomView (UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
                                     const IUIDescription* /*description*/, VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
                               const IUIDescription* /*description*/, VST3Editor* /*editor*/)
    {
        return view;
    }
    virtual bool findParameter (const CPoint& /*pos*/, uint32& /*paramID*/, VST3Editor* /*editor*/) { return false; }
    virtual bool isPrivateParameter (uint32 /*paramID*/) { return false; }
    virtual void didOpen (VST3Editor* /*editor*/) {}
    virtual void willClose (VST3Editor* /*editor*/) {}
    // Called for a view with a "sub-controller" attribute; the view tree owns what this returns.
    virtual IController* createSubController (UTF8StringPtr /*name*/, const IUIDescription* /*description*/,
                                              VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    virtual COptionMenu* createContextMenu (const CPoint& /*pos*/, VST3Editor* /*editor*/) { return nullptr; }
};

} // namespace VSTGUI
