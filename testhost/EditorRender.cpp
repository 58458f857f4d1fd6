// editor-render: builds the editor of a bundle from a UI description against the bundle's real
// controller (through the test host) and writes a PNG; options set parameters, hover or click a
// point and choose the scale. Prints the edits the editor reported to the host.
#include "EditorHost.h"
#include "ModuleResources.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const char* kUsage =
    "usage: editor-render --bundle DIR --output FILE.png [options]\n"
    "  --description FILE    UI description (default: the bundle's "
    "Contents/Resources/editor.uidesc)\n"
    "  --bitmaps DIR         folder with the description's PNG files (default: the bitmaps\n"
    "                        built into the module)\n"
    "  --template NAME       template to build (default: view)\n"
    "  --scale 1|2           pixels per point (default: 1)\n"
    "  --set TITLE=TEXT      set a parameter by title through its own text conversion\n"
    "  --set-normalized TAG=VALUE  set a parameter by tag to a normalized value\n"
    "  --hover X,Y           rest the mouse there (shows a tooltip)\n"
    "  --click X,Y           click there (repeatable, in order)\n"
    "  --double-click X,Y    double-click there\n"
    "  --type TEXT           type into the focused field, then Return\n"
    "  --wheel X,Y,DX,DY     one wheel step there\n";

// One queued input. at is used by click, double-click and wheel; dx and dy only by wheel; text
// only by type.
struct Action
{
    enum Kind
    {
        kClick,
        kDoubleClick,
        kType,
        kWheel,
    } kind;
    VSTGUI::CPoint at;
    double dx{0}, dy{0};
    std::string text;
};

// Reads two comma-separated numbers, or four when dx is given, with nothing after them. For
// example, "10,20" gives (10,20), and "10,20,0,-1" gives a wheel step of 0,-1. Input such as
// "10,20," or "10" fails, and outputs are written only on success.
bool parsePoint (const std::string& s, VSTGUI::CPoint& p, double* dx = nullptr,
                 double* dy = nullptr)
{
    double v[4] = {};
    const int want = dx ? 4 : 2;
    std::size_t pos = 0;
    for (int i = 0; i < want; ++i)
    {
        char* end = nullptr;
        v[i] = std::strtod (s.c_str() + pos, &end);
        if (end == s.c_str() + pos)
            return false;
        pos = static_cast<std::size_t> (end - s.c_str());
        if (i + 1 < want)
        {
            if (pos >= s.size() || s[pos] != ',')
                return false;
            ++pos;
        }
    }
    if (pos != s.size())
        return false;
    p = VSTGUI::CPoint (v[0], v[1]);
    if (dx)
        *dx = v[2], *dy = v[3];
    return true;
}

// Prints to stderr and returns 1, which main returns as its exit status.
int fail (const std::string& message)
{
    std::fprintf (stderr, "editor-render: %s\n", message.c_str());
    return 1;
}

} // namespace

int main (int argc, char** argv)
{
    std::string bundle, output, description, bitmaps, templateName = "view";
    double scale = 1.;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> normalizedSets;
    std::vector<Action> actions;
    bool hover = false;
    VSTGUI::CPoint hoverAt;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Each option except help takes the next argument as its value and advances i past it. An
        // option at the end with nothing after it is therefore reported as missing its value, even
        // if the option itself is unknown.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h")
        {
            std::fputs (kUsage, stdout);
            return 0;
        }
        if (!(v = value()))
            return fail ("missing value after " + arg + "\n" + kUsage);
        const std::string s = v;
        if (arg == "--bundle")
            bundle = s;
        else if (arg == "--output")
            output = s;
        else if (arg == "--description")
            description = s;
        else if (arg == "--bitmaps")
            bitmaps = s;
        else if (arg == "--template")
            templateName = s;
        else if (arg == "--scale")
        {
            if (s != "1" && s != "2")
                return fail ("--scale takes 1 or 2");
            scale = s == "1" ? 1. : 2.;
        }
        else if (arg == "--set" || arg == "--set-normalized")
        {
            const auto eq = s.find ('=');
            // eq == 0 rejects an empty name, such as "=5".
            if (eq == std::string::npos || eq == 0)
                return fail (arg + " takes NAME=VALUE");
            if (arg == "--set")
                sets.emplace_back (s.substr (0, eq), s.substr (eq + 1));
            else
            {
                char* end = nullptr;
                // The tag must be decimal digits right up to the '='. For example, "12=0.5" sets
                // tag 12 to 0.5, while "12x=0.5" is refused. The negated range test also refuses
                // NaN.
                const unsigned long tag = std::strtoul (s.c_str(), &end, 10);
                const double n = std::strtod (s.c_str() + eq + 1, nullptr);
                if (end != s.c_str() + eq || !(n >= 0. && n <= 1.))
                    return fail ("--set-normalized takes TAG=VALUE with a value from 0 to 1");
                normalizedSets.emplace_back (static_cast<Steinberg::Vst::ParamID> (tag), n);
            }
        }
        else if (arg == "--hover")
        {
            if (!parsePoint (s, hoverAt))
                return fail ("--hover takes X,Y");
            // Only the last --hover is kept, and it is applied after every queued action.
            hover = true;
        }
        else if (arg == "--click" || arg == "--double-click")
        {
            // Clicks, typing and wheel steps are kept in a single list so they replay in
            // command-line order.
            Action a{arg == "--click" ? Action::kClick : Action::kDoubleClick, {}, 0, 0, {}};
            if (!parsePoint (s, a.at))
                return fail (arg + " takes X,Y");
            actions.push_back (a);
        }
        else if (arg == "--type")
            actions.push_back ({Action::kType, {}, 0, 0, s});
        else if (arg == "--wheel")
        {
            Action a{Action::kWheel, {}, 0, 0, {}};
            if (!parsePoint (s, a.at, &a.dx, &a.dy))
                return fail ("--wheel takes X,Y,DX,DY");
            actions.push_back (a);
        }
        else
            return fail ("unknown option " + arg + "\n" + kUsage);
    }
    if (bundle.empty() || output.empty())
        return fail (std::string ("--bundle and --output are required\n") + kUsage);
    // Without --description, the bundle's own Contents/Resources/editor.uidesc is used.
    if (description.empty())
        description =
            (std::filesystem::path (bundle) / "Contents" / "Resources" / "editor.uidesc").string();

    std::string error;
    TestHost::HostContext host; // declared first, so it outlives the components made with it
    auto module = TestHost::Module::load (bundle, error);
    if (!module)
        return fail (error);
    TestHost::PlugProvider plug (*module, host);
    if (!plug.ok())
        return fail (plug.error());
    auto* controller = plug.controller();
    for (auto& [title, text] : sets)
    {
        // Each value goes through the controller's own text parser, so "TITLE=TEXT" accepts
        // whatever the parameter displays. Title settings run before --set-normalized, so a
        // normalized setting of the same parameter wins.
        auto tag = TestHost::findParameterByTitle (controller, title);
        if (!tag)
            return fail ("no parameter titled \"" + title + "\"");
        Steinberg::Vst::String128 wide{};
        VSTGUI::VST3ParameterHost::toUtf16 (text, wide, 128);
        Steinberg::Vst::ParamValue n = 0;
        if (controller->getParamValueByString (*tag, wide, n) != Steinberg::kResultOk)
            return fail ("\"" + text + "\" is not a value of \"" + title + "\"");
        controller->setParamNormalized (*tag, n);
    }
    for (auto& [tag, n] : normalizedSets)
        controller->setParamNormalized (tag, n);

    // The module's bitmaps, as a host's editor draws them, unless a folder replaces them.
    std::unique_ptr<TestHost::FolderResources> resources;
    // Either a folder of images or the module's built-in bitmaps are registered, never both.
    if (!bitmaps.empty())
        resources = std::make_unique<TestHost::FolderResources> (bitmaps);
    else
        Resource::registerModuleResources();
    {
        // This scope makes sure the editor is closed and destroyed before the resources it draws
        // from are released below.
        TestHost::HeadlessEditor editor (plug, scale);
        if (!editor.open (description, templateName, error))
            return fail (error);
        auto& off = editor.offscreen();
        auto* frame = editor.frame();
        // Moves the editor's clock 100 ms forward before the first action so that opening settles.
        off.advance (100);
        for (auto& a : actions)
        {
            switch (a.kind)
            {
            case Action::kClick:
                off.click (a.at);
                break;
            case Action::kDoubleClick:
                off.click (a.at, VSTGUI::kLButton | VSTGUI::kDoubleClick);
                break;
            case Action::kWheel:
                off.wheel (a.at, a.dx, a.dy);
                break;
            case Action::kType:
                // Each byte is sent as its own key press, so a multi-byte UTF-8 character arrives
                // as several keys.
                for (unsigned char c : a.text)
                {
                    VSTGUI::VstKeyCode k;
                    k.character = c;
                    frame->platformOnKeyDown (k);
                }
                {
                    VSTGUI::VstKeyCode k;
                    k.virt = VSTGUI::VKEY_RETURN;
                    frame->platformOnKeyDown (k);
                }
                break;
            }
            off.advance (700); // fades and wheel gestures settle
        }
        if (hover)
        {
            off.hover (hoverAt);
            // Waits past the tooltip delay by 100 ms, so the tooltip is showing when the frame is
            // rendered.
            off.advance (VSTGUI::CFrame::kTooltipDelayMs + 100);
        }
        if (!off.render())
            return fail ("cannot draw the editor");
        // Writing to a ".part" file and then renaming it means a failed write never leaves a
        // partial image at the output path.
        const std::string temp = output + ".part";
        if (!off.writePNG (temp))
            return fail ("cannot write " + output);
        std::error_code ec;
        std::filesystem::rename (temp, output, ec);
        if (ec)
        {
            std::filesystem::remove (temp, ec);
            return fail ("cannot write " + output);
        }
        // Closing here ends any open gesture, so its end edits are in the log printed below.
        editor.close();
    }
    resources.reset();
    Resource::unregisterModuleResources();
    // Each edit prints on one line, for example "begin 3", "perform 3 0.500000" or "end 3".
    for (auto& e : plug.handler().edits())
    {
        if (e.kind == TestHost::EditRecord::kBegin)
            std::printf ("begin %u\n", static_cast<unsigned> (e.id));
        else if (e.kind == TestHost::EditRecord::kPerform)
            std::printf ("perform %u %.6f\n", static_cast<unsigned> (e.id), e.value);
        else
            std::printf ("end %u\n", static_cast<unsigned> (e.id));
    }
    return 0;
}
