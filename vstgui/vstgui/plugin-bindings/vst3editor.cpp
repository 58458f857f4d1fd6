// The editor as a VST 3 plug-in view: the platform's child window in the host's, content scale,
// keys from the host, and the binding to the controller's parameters.
#include "vst3editor.h"
#include "../lib/controls/cknob.h"
#include "../lib/platform/platformwindow.h"
#include "vst3parameterhost.h"

#include <cmath>
#include <cstring>

namespace VSTGUI
{

using namespace Steinberg;

// The editor's parameter host: the controller's values and texts, edits through the controller.
class VST3EditorParameterHost : public VST3ParameterHost
{
public:
    // The component handler is fetched from the controller on each call, not captured once.
    // editHold may be empty.
    VST3EditorParameterHost (Vst::EditController* c, std::function<uint32()> editHold)
        : VST3ParameterHost (
              c, [c]() -> Vst::IComponentHandler* { return c->getComponentHandler(); },
              [] { return static_cast<int32> (Vst::EditController::getHostKnobMode()); }),
          controller (c), editHoldMs (std::move (editHold))
    {
    }
    // Edits go through the controller's own begin, perform and end calls.
    void beginEdit (uint32 tag) override { controller->beginEdit (tag); }
    void performEdit (uint32 tag, double value) override { controller->performEdit (tag, value); }
    void endEdit (uint32 tag) override { controller->endEdit (tag); }
    // An empty function gives 0, the value for an unknown hold time.
    uint32 getEditHoldMs() override { return editHoldMs ? editHoldMs() : 0; }

private:
    Vst::EditController* controller;
    std::function<uint32()> editHoldMs;
};

namespace
{

// The host's key codes (VST 3's virtual keys) and modifier bits, for the keys the views use.
enum HostKey : int16
{
    // Only these codes are translated. Any other nonzero code is rejected by toKeyCode.
    kHostBack = 1,
    kHostTab = 2,
    kHostReturn = 4,
    kHostEscape = 6,
    kHostSpace = 7,
    kHostEnd = 9,
    kHostHome = 10,
    kHostLeft = 11,
    kHostUp = 12,
    kHostRight = 13,
    kHostDown = 14,
    kHostEnter = 19,
    kHostDelete = 22,
    kHostNumpad0 = 24,
    // The numpad digits are taken as the consecutive codes from kHostNumpad0 to kHostNumpad9, and
    // are mapped by their offset from kHostNumpad0.
    kHostNumpad9 = 33,
    kHostAdd = 35,
    kHostSubtract = 37,
    kHostDecimal = 38,
};

// clang-format off
constexpr struct
{
    int16 host;
    // Each entry sets one of the two fields: VKEY_NONE marks the entries that carry a character.
    uint8_t virt;      // the views' key, or
    char character;    // the character the key types
} kHostKeys[] = {
    {kHostBack,     VKEY_BACK,   0},
    {kHostTab,      VKEY_TAB,    0},
    {kHostReturn,   VKEY_RETURN, 0},
    {kHostEnter,    VKEY_ENTER,  0},
    {kHostEscape,   VKEY_ESCAPE, 0},
    {kHostEnd,      VKEY_END,    0},
    {kHostHome,     VKEY_HOME,   0},
    {kHostLeft,     VKEY_LEFT,   0},
    {kHostUp,       VKEY_UP,     0},
    {kHostRight,    VKEY_RIGHT,  0},
    {kHostDown,     VKEY_DOWN,   0},
    {kHostDelete,   VKEY_DELETE, 0},
    {kHostSpace,    VKEY_NONE,   ' '},
    {kHostAdd,      VKEY_NONE,   '+'},
    {kHostSubtract, VKEY_NONE,   '-'},
    {kHostDecimal,  VKEY_NONE,   '.'},
};

// Each host bit maps to one modifier flag of the views, and several flags may combine.
constexpr struct
{
    int16 host;
    uint8_t modifier;
} kHostModifiers[] = {
    {1 << 0, MODIFIER_SHIFT},
    {1 << 1, MODIFIER_ALTERNATE},
    {1 << 2, MODIFIER_COMMAND},
    {1 << 3, MODIFIER_CONTROL},
};
// clang-format on

// A key as the host passes it, as the views take it; false for a key they know nothing of.
bool toKeyCode (char16 character, int16 keyCode, int16 modifiers, VstKeyCode& out)
{
    // Clearing out first leaves every field a key does not set at zero.
    out = {};
    for (const auto& m : kHostModifiers)
        if (modifiers & m.host)
            out.modifier |= m.modifier;
    // The table is searched before the numpad range and plain characters, so a space always
    // arrives as ' ', whatever character the host passes with it.
    for (const auto& k : kHostKeys)
        if (k.host == keyCode)
        {
            out.virt = k.virt;
            out.character = k.character;
            return true;
        }
    if (keyCode >= kHostNumpad0 && keyCode <= kHostNumpad9)
    {
        // The digit is the offset from kHostNumpad0: kHostNumpad0 + 3 gives '3'.
        out.character = '0' + (keyCode - kHostNumpad0);
        return true;
    }
    // Any other code names a key without a character for the views; a plain key is its
    // character. Surrogate halves make no character on their own.
    if (keyCode != 0 || character < 0x20 || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    // A plain 'a' with keyCode 0 arrives as the character 'a', with its modifiers kept.
    out.character = character;
    return true;
}

} // namespace

VST3Editor::VST3Editor (Vst::EditController* editController, UTF8StringPtr tmpl,
                        UTF8StringPtr xmlFile)
    : EditorView (editController), templateName (tmpl ? tmpl : "")
{
    const std::string file = xmlFile ? xmlFile : "";
    // A path is absolute when it starts with a slash or a backslash, or has a drive letter such as
    // "C:x". Any other path is resolved among the module's resources.
    const bool absolute =
        !file.empty() && (file[0] == '/' || file[0] == '\\' || (file.size() > 2 && file[1] == ':'));
    const std::string path = absolute ? file : getModuleResourcePath (file.c_str());
    auto desc = std::make_shared<UIDescription>();
    UIAttributes attrs;
    CPoint templateSize;
    // The description is kept only when the file parses and the template has a positive size
    // within kMaxCoordinate. Otherwise description stays empty and openWindow fails.
    if (!path.empty() && desc->parseFile (path) &&
        desc->getTemplateAttributes (templateName, attrs) &&
        attrs.getPointAttribute ("size", templateSize) && templateSize.x > 0 &&
        templateSize.y > 0 && templateSize.x <= UIDescription::kMaxCoordinate &&
        templateSize.y <= UIDescription::kMaxCoordinate)
    {
        description = std::move (desc);
        size = templateSize;
    }
    // The view rect starts as the template's size at the current scale.
    ViewRect r = pixelRect();
    setRect (r);
}

VST3Editor::~VST3Editor()
{
    closeWindow();
}

ViewRect VST3Editor::pixelRect() const
{
    // Pixel sizes round up: a 301-wide template at scale 1.5 is 451.5, which becomes 452.
    return ViewRect (0, 0, static_cast<int32> (std::ceil (size.x * scale)),
                     static_cast<int32> (std::ceil (size.y * scale)));
}

tresult PLUGIN_API VST3Editor::queryInterface (const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual (iid, IPlugViewContentScaleSupport_iid))
    {
        // The reference is added before the interface pointer is handed out, as the FUnknown rules
        // require.
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*> (this);
        return kResultOk;
    }
    return EditorView::queryInterface (iid, obj);
}

tresult PLUGIN_API VST3Editor::isPlatformTypeSupported (FIDString type)
{
    // Only the platform type of PlatformWindow is accepted. A null type is refused.
    return type && std::strcmp (type, PlatformWindow::platformType()) == 0 ? kResultTrue
                                                                           : kResultFalse;
}

bool VST3Editor::openWindow (void* parent)
{
    if (!description || !getController())
        return false;
    // A new parameter host is made on each open. Its hold time asks the delegate on every call.
    params = std::make_unique<VST3EditorParameterHost> (
        getController(), [this] { return delegate ? delegate->getEditHoldMs (this) : 0u; });
    // The core binds to params, so params must outlive it. closeWindow therefore resets core
    // before params.
    core = std::make_unique<EditorCore> (*params);
    core->getBinding().setSubControllerFactory (
        [this] (UTF8StringPtr name, const IUIDescription* d)
        { return delegate ? delegate->createSubController (name, d, this) : nullptr; });
    core->setIdleHook (
        [this]
        {
            if (delegate)
                delegate->onEditorIdle (this);
        });
    // On any false return, attached calls closeWindow to release what was already made.
    if (!core->build (description, templateName))
        return false;
    window = PlatformWindow::open (core->getFrame(), parent, scale, plugFrame);
    if (!window)
        return false;
    // The core opens on the backend only once the window exists, so its timer starts with a live
    // backend.
    core->open (window.get());
    window->redraw();
    if (delegate)
        delegate->didOpen (this);
    return true;
}

void VST3Editor::closeWindow()
{
    // willClose is called while the frame still exists.
    if (delegate && core && core->getFrame())
        delegate->willClose (this);
    window.reset(); // closes the frame: every gesture ends while the views still stand
    // The core goes before params, because its binding refers to params.
    core.reset();
    params.reset();
}

tresult PLUGIN_API VST3Editor::attached (void* parent, FIDString type)
{
    // A second attach while a window is open is refused.
    if (isPlatformTypeSupported (type) != kResultTrue || !parent || window)
        return kResultFalse;
    parentWindow = parent;
    bool ok = false;
    // Exceptions while opening are turned into a failed attach.
    try
    {
        ok = openWindow (parentWindow);
    }
    catch (...)
    {
        ok = false;
    }
    if (!ok)
    {
        closeWindow();
        return kResultFalse;
    }
    return EditorView::attached (parent, type);
}

tresult PLUGIN_API VST3Editor::removed()
{
    closeWindow();
    parentWindow = nullptr;
    return EditorView::removed();
}

tresult PLUGIN_API VST3Editor::getSize (ViewRect* out)
{
    if (!out)
        return kInvalidArgument;
    *out = pixelRect();
    return kResultTrue;
}

tresult PLUGIN_API VST3Editor::onSize (ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    const ViewRect r = pixelRect();
    // The size is fixed: only the editor's own pixel size is accepted.
    return newSize->getWidth() == r.getWidth() && newSize->getHeight() == r.getHeight()
               ? kResultTrue
               : kResultFalse;
}

tresult PLUGIN_API VST3Editor::checkSizeConstraint (ViewRect* constraint)
{
    if (!constraint)
        return kInvalidArgument;
    const ViewRect r = pixelRect();
    // The constraint keeps its top-left corner and is forced to the editor's pixel size.
    constraint->right = constraint->left + r.getWidth();
    constraint->bottom = constraint->top + r.getHeight();
    return kResultTrue;
}

tresult PLUGIN_API VST3Editor::setFrame (IPlugFrame* frame)
{
    // Losing the host frame while open closes the window as well.
    if (!frame && window)
        closeWindow(); // what the window took from the host goes with the frame
    return EditorView::setFrame (frame);
}

tresult PLUGIN_API VST3Editor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
    return passKey (key, keyCode, modifiers, true);
}

tresult PLUGIN_API VST3Editor::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
    return passKey (key, keyCode, modifiers, false);
}

tresult VST3Editor::passKey (char16 key, int16 keyCode, int16 modifiers, bool down)
{
    CFrame* frame = getFrame();
    VstKeyCode code;
    // A key is refused when there is no frame or window, or when toKeyCode does not know it.
    if (!frame || !window || !toKeyCode (key, keyCode, modifiers, code))
        return kResultFalse;
    const bool used = down ? frame->platformOnKeyDown (code) : frame->platformOnKeyUp (code);
    return used ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VST3Editor::setContentScaleFactor (ScaleFactor factor)
{
    // Factors from 1 to 4 inclusive are accepted; NaN and infinity are refused.
    if (!std::isfinite (factor) || factor < 1.f || factor > 4.f)
        return kResultFalse;
    // A factor within 1e-6 of the current scale is taken as unchanged, so the window is not
    // reopened.
    if (std::abs (factor - scale) < 1e-6)
        return kResultTrue;
    scale = factor;
    // The view rect is updated before the window is rebuilt.
    setRect (pixelRect());
    if (window && core)
    {
        // A new window at the new scale; the views and their state stay.
        window.reset();
        window = PlatformWindow::open (core->getFrame(), parentWindow, scale, plugFrame);
        if (!window)
        {
            closeWindow();
            return kResultFalse;
        }
        core->open (window.get());
        if (plugFrame)
        {
            ViewRect r = pixelRect();
            // The host is asked to resize to the new pixel size.
            plugFrame->resizeView (this, &r);
        }
        window->redraw();
    }
    return kResultTrue;
}

} // namespace VSTGUI
