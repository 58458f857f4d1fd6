// The editor of a loaded bundle, built by our view layer against the test host's controller:
// what editor-render and the editor's integration tests share.
#pragma once

#include "TestHost.h"
#include "vstgui/lib/platform/offscreen/offscreenframe.h"
#include "vstgui/plugin-bindings/editorcore.h"
#include "vstgui/plugin-bindings/vst3parameterhost.h"

#include <memory>
#include <optional>
#include <string>

namespace TestHost
{

// Serves the images of one folder to the view layer by upper-cased file name (no subfolders).
// Registering replaces any lookup registered before; the destructor clears it.
class FolderResources
{
public:
    explicit FolderResources (const std::string& folder);
    ~FolderResources();
    FolderResources (const FolderResources&) = delete;
    FolderResources& operator= (const FolderResources&) = delete;
};

// The parameter whose title is given, or none.
std::optional<Steinberg::Vst::ParamID>
findParameterByTitle (Steinberg::Vst::IEditController* controller, const std::string& title);

// A headless editor on a plug provider: the description's template built and bound, drawn
// offscreen at the given scale, on a clock the caller moves.
class HeadlessEditor
{
public:
    HeadlessEditor (PlugProvider& plug, double scale);
    ~HeadlessEditor();

    // False with a reason when the description cannot be read or the template not built.
    bool open (const std::string& descriptionPath, const std::string& templateName,
               std::string& error);
    VSTGUI::CFrame* frame() const { return core.getFrame(); }
    VSTGUI::OffscreenFrame& offscreen() { return *backend; }
    VSTGUI::EditorCore& editor() { return core; }
    void close();
    // The knob mode a host sets (IEditController2::setKnobMode); the editor's knobs follow it.
    void setKnobMode (Steinberg::int32 mode);

private:
    PlugProvider& plug;
    double scale;
    Steinberg::int32 knobMode{0};
    VSTGUI::VST3ParameterHost params;
    VSTGUI::EditorCore core;
    std::unique_ptr<VSTGUI::OffscreenFrame> backend;
};

} // namespace TestHost
