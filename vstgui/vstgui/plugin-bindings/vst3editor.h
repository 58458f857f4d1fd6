// Stand-in for VSTGUI's VST 3 editor: a plug-in view built from a UI description and bound to
// the edit controller's parameters, and the delegate the controller side supplies. Leaves out
// editing the description, custom views and context menus. The window below it is the
// platform's (lib/platform/platformwindow.h).
#pragma once

#include "../lib/cpoint.h"
#include "../uidescription/icontroller.h"
#include "editorcore.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <memory>
#include <string>

namespace VSTGUI
{

class VST3Editor;
class COptionMenu;

// Everything has VSTGUI's default: no custom views, no context menu, no private parameters.
class VST3EditorDelegate
{
public:
    virtual ~VST3EditorDelegate() = default;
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
    virtual bool findParameter (const CPoint& /*pos*/, uint32& /*paramID*/, VST3Editor* /*editor*/)
    {
        return false;
    }
    virtual bool isPrivateParameter (uint32 /*paramID*/) { return false; }
    virtual void didOpen (VST3Editor* /*editor*/) {}
    virtual void willClose (VST3Editor* /*editor*/) {}
    // Called for a view with a "sub-controller" attribute; the view tree owns what this returns.
    virtual IController* createSubController (UTF8StringPtr /*name*/,
                                              const IUIDescription* /*description*/,
                                              VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    virtual COptionMenu* createContextMenu (const CPoint& /*pos*/, VST3Editor* /*editor*/)
    {
        return nullptr;
    }
    // Ours: called from the editor's timer (about sixty times a second) on the UI thread, for
    // work the controller does there.
    virtual void onEditorIdle (VST3Editor* /*editor*/) {}
    // Ours: how long a kick button's press must stand for the host to see it (0: unknown).
    virtual uint32 getEditHoldMs (VST3Editor* /*editor*/) { return 0; }
};

class PlatformWindow;
class VST3EditorParameterHost;

class VST3Editor : public Steinberg::Vst::EditorView, public Steinberg::IPlugViewContentScaleSupport
{
public:
    // Reads the description (a bare file name is looked up in the bundle's Resources folder);
    // the views are built when the host attaches the view.
    VST3Editor (Steinberg::Vst::EditController* editController, UTF8StringPtr templateName,
                UTF8StringPtr xmlFile);
    ~VST3Editor() override;

    // False when the description could not be read or has no such template: no editor then.
    bool hasDescription() const { return size.x > 0 && size.y > 0; }
    void setDelegate (std::unique_ptr<VST3EditorDelegate> d) { delegate = std::move (d); }
    CFrame* getFrame() const { return core ? core->getFrame() : nullptr; }

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* out) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* constraint) override;
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    // Keys the host passes on; kResultTrue only for a key a view used.
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode,
                                             Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode,
                                           Steinberg::int16 modifiers) override;

    // IPlugViewContentScaleSupport
    Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditorView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return EditorView::release(); }

private:
    bool openWindow (void* parent);
    void closeWindow();
    Steinberg::ViewRect pixelRect() const;
    Steinberg::tresult passKey (Steinberg::char16 key, Steinberg::int16 keyCode,
                                Steinberg::int16 modifiers, bool down);

    std::string templateName;
    std::shared_ptr<UIDescription> description;
    CPoint size;
    double scale{1.};
    std::unique_ptr<VST3EditorDelegate> delegate;
    std::unique_ptr<VST3EditorParameterHost> params;
    std::unique_ptr<EditorCore> core;
    std::unique_ptr<PlatformWindow> window;
    void* parentWindow{nullptr};
};

} // namespace VSTGUI
