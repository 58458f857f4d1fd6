// What the editor asks of the edit controller: the message sub-controller by name, and the
// controller's UI-thread time from the editor's timer.
#pragma once

#include "vstgui/plugin-bindings/vst3editor.h"

namespace MyCompanyName
{

class EffController;

class EditorDelegate : public VSTGUI::VST3EditorDelegate
{
public:
    explicit EditorDelegate (EffController* c) : controller (c) {}

    // "MessageController": the controller's sub-controller, bridged to the editor's views.
    VSTGUI::IController* createSubController (VSTGUI::UTF8StringPtr name,
                                              const VSTGUI::IUIDescription* description,
                                              VSTGUI::VST3Editor* editor) override;
    void onEditorIdle (VSTGUI::VST3Editor* editor) override;
    VSTGUI::uint32 getEditHoldMs (VSTGUI::VST3Editor* editor) override;

private:
    EffController* controller;
};

} // namespace MyCompanyName
