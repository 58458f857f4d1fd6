// One open editor without its window: the description's template built into a frame, bound to a
// parameter host and following it about sixty times a second. The plug-in view and the
// headless renderer both put a platform backend under it.
#pragma once

#include "../lib/cframe.h"
#include "../lib/cvstguitimer.h"
#include "../uidescription/uidescription.h"
#include "parameterbinding.h"
#include <functional>
#include <memory>

namespace VSTGUI
{

class EditorCore
{
public:
    explicit EditorCore (IParameterHost& host);
    ~EditorCore();
    EditorCore (const EditorCore&) = delete;
    EditorCore& operator= (const EditorCore&) = delete;

    // Builds the frame from an already read description; false (and no frame) when the template
    // is missing or cannot be built.
    bool build (std::shared_ptr<UIDescription> description, const std::string& templateName);
    CFrame* getFrame() const { return frame; }
    ParameterBinding& getBinding() { return binding; }

    // Starts the frame on a backend and the sixty-per-second timer; the backend outlives this
    // until close.
    bool open (IPlatformFrame* platform);
    // Ends every gesture and tears the views down; safe to call more than once.
    void close();

    // Called from the timer after the parameters were followed.
    void setIdleHook (std::function<void()> hook) { idleHook = std::move (hook); }
    static constexpr uint32 kSyncIntervalMs = 16;

private:
    ParameterBinding binding;
    std::shared_ptr<UIDescription> description;
    CFrame* frame{nullptr};
    std::unique_ptr<CVSTGUITimer> timer;
    std::function<void()> idleHook;
};

} // namespace VSTGUI
