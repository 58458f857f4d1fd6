// The message sub-controller seen through the editor's views: text fields and controls wrapped
// in the small interfaces the sub-controller speaks.
#include "EditorDelegate.h"
#include "EffController.h"
#include "EffUIMessageController.h"

#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/iviewlistener.h"

#include <memory>
#include <new>
#include <vector>

namespace MyCompanyName
{

namespace
{

// A text field as the sub-controller sees it; lives as long as the field and then goes.
class TextFieldView : public IMessageTextField, public VSTGUI::ViewListenerAdapter
{
public:
    // The view's listener list keeps this pointer, so the object owns itself from here on and is
    // deleted only in viewWillDelete.
    explicit TextFieldView (VSTGUI::CTextEdit* e) : edit (e) { edit->registerViewListener (this); }

    // Once the field has gone, edit is null and readers get an empty string instead.
    const char* getText() const override { return edit ? edit->getText().c_str() : ""; }
    void setText (const char* utf8) override
    {
        if (edit)
            edit->setText (utf8 ? utf8 : "");
    }
    void addTextFieldListener (IMessageTextFieldListener* l) override
    {
        // Null and duplicate listeners are ignored, so each listener gets one callback per event.
        if (l && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
            listeners.push_back (l);
    }
    void removeTextFieldListener (IMessageTextFieldListener* l) override
    {
        listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
    }

    void viewLostFocus (VSTGUI::CView*) override
    {
        // Iterating a copy lets a listener remove itself inside the callback without invalidating
        // the loop.
        auto copy = listeners;
        for (auto* l : copy)
            l->textFieldLostFocus (this);
    }
    // Listeners hear of the deletion while this object still lives; then it clears edit and
    // deletes itself, so nothing may touch it after the callbacks.
    void viewWillDelete (VSTGUI::CView*) override
    {
        auto copy = listeners;
        for (auto* l : copy)
            l->textFieldWillDelete (this);
        edit = nullptr;
        delete this;
    }

private:
    VSTGUI::CTextEdit* edit;
    std::vector<IMessageTextFieldListener*> listeners;
};

// A control for the length of one call.
class ControlView : public IMessageControl
{
public:
    // The control is borrowed, not owned: controlEndEdit builds one on the stack, so the
    // sub-controller must not keep the pointer past that call.
    explicit ControlView (VSTGUI::CControl* c) : control (c) {}
    int32_t getTag() const override { return control->getTag(); }
    float getValue() const override { return control->getValue(); }
    void setValue (float value) override { control->setValue (value); }
    void redraw() override { control->invalid(); }

private:
    VSTGUI::CControl* control;
};

// The editor's controller for the sub-controller's scope; owned by the view tree with it.
class MessageControllerBridge : public VSTGUI::IController
{
public:
    explicit MessageControllerBridge (IMessageSubController* s) : sub (s) {}

    VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes&,
                               const VSTGUI::IUIDescription*) override
    {
        // Each text edit gets its own TextFieldView; if allocation fails, the field is not offered
        // to the sub-controller, and the view is returned unchanged either way.
        if (auto* edit = dynamic_cast<VSTGUI::CTextEdit*> (view))
            if (auto* field = new (std::nothrow) TextFieldView (edit))
                sub->verifyTextField (field);
        return view;
    }
    // Only the end of an edit is forwarded; intermediate value changes are ignored.
    void valueChanged (VSTGUI::CControl*) override {}
    void controlEndEdit (VSTGUI::CControl* control) override
    {
        ControlView c (control);
        sub->controlEndEdit (&c);
    }

private:
    // The bridge owns the sub-controller and destroys it with itself.
    std::unique_ptr<IMessageSubController> sub;
};

} // namespace

VSTGUI::IController* EditorDelegate::createSubController (VSTGUI::UTF8StringPtr name,
                                                          const VSTGUI::IUIDescription*,
                                                          VSTGUI::VST3Editor*)
{
    // A missing controller or a name it does not create gives the editor no controller for that
    // scope.
    IMessageSubController* sub = controller ? controller->createSubController (name) : nullptr;
    if (!sub)
        return nullptr;
    auto* bridge = new (std::nothrow) MessageControllerBridge (sub);
    // Nothing else owns sub yet, so it is deleted here and the null bridge is returned.
    if (!bridge)
        delete sub;
    return bridge;
}

void EditorDelegate::onEditorIdle (VSTGUI::VST3Editor*)
{
    if (controller)
        controller->onUiThreadIdle();
}

VSTGUI::uint32 EditorDelegate::getEditHoldMs (VSTGUI::VST3Editor*)
{
    // With no controller, no hold time is requested.
    return controller ? controller->editHoldMs() : 0;
}

} // namespace MyCompanyName
