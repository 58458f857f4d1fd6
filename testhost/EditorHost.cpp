// Folder resources, titles and the headless editor for the test host.
#include "EditorHost.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/platform/platformresources.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace TestHost
{

namespace
{

// A program of the test host owns its process: at exit it frees cairo's and fontconfig's caches,
// which drawing the editor filled, so that the leak checker reports only real leaks.
struct DrawingCachesAtExit
{
    ~DrawingCachesAtExit() { VSTGUI::releaseDrawingCaches(); }
} drawingCachesAtExit;

struct FolderTable
{
    // Maps each upper-cased name to its file's bytes, read on first use and then reused.
    std::map<std::string, std::string> paths; // upper-case name to path
    std::map<std::string, std::vector<unsigned char>> loaded;
};
// Only one table exists at a time; each FolderResources constructor replaces it.
FolderTable* gFolder = nullptr;

bool folderLookup (const char* upperName, VSTGUI::ResourceData& out)
{
    if (!gFolder)
        return false;
    auto it = gFolder->paths.find (upperName);
    if (it == gFolder->paths.end())
        return false;
    // An empty or unreadable file leaves an empty entry, so the lookup fails now and the file is
    // read again on the next request. The bytes handed out live in this table until it is deleted.
    auto& bytes = gFolder->loaded[upperName];
    if (bytes.empty())
    {
        std::ifstream in (it->second, std::ios::binary);
        bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }
    if (bytes.empty())
        return false;
    out = {bytes.data(), bytes.size()};
    return true;
}

} // namespace

FolderResources::FolderResources (const std::string& folder)
{
    delete gFolder;
    gFolder = new FolderTable;
    // Passing an error code means a missing folder leaves an empty table instead of throwing.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
    {
        if (!entry.is_regular_file (ec))
            continue;
        std::string name = entry.path().filename().string();
        // Upper-casing is ASCII only: "knob.png" becomes "KNOB.PNG", while any other byte is kept
        // as it is.
        for (auto& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char> (c - 'a' + 'A');
        gFolder->paths[name] = entry.path().string();
    }
    VSTGUI::setResourceLookup (folderLookup);
}

FolderResources::~FolderResources()
{
    // The lookup is unregistered before the table is deleted, so the view layer can never reach
    // freed memory.
    VSTGUI::setResourceLookup (nullptr);
    delete gFolder;
    gFolder = nullptr;
}

std::optional<Steinberg::Vst::ParamID>
findParameterByTitle (Steinberg::Vst::IEditController* controller, const std::string& title)
{
    if (!controller)
        return std::nullopt;
    // This is a linear scan that skips entries whose info cannot be read. When titles repeat, the
    // first match wins, and titles are compared after converting up to 128 UTF-16 units to UTF-8.
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo (i, info) != Steinberg::kResultOk)
            continue;
        if (VSTGUI::VST3ParameterHost::toUtf8 (info.title, 128) == title)
            return info.id;
    }
    return std::nullopt;
}

// The parameter host reads the knob mode through a lambda capturing this, so a later setKnobMode
// takes effect. params is declared before core and is therefore constructed first, which core
// requires.
HeadlessEditor::HeadlessEditor (PlugProvider& p, double s)
    : plug (p), scale (s),
      params (
          p.controller(), [&p]() -> Steinberg::Vst::IComponentHandler* { return &p.handler(); },
          [this] { return static_cast<VSTGUI::int32> (knobMode); }),
      core (params)
{
}

void HeadlessEditor::setKnobMode (Steinberg::int32 mode)
{
    // The mode is always stored for the editor's knobs, but it is forwarded only when the
    // controller implements IEditController2.
    knobMode = mode;
    Steinberg::FUnknownPtr<Steinberg::Vst::IEditController2> c2 (plug.controller());
    if (c2)
        c2->setKnobMode (mode);
}

HeadlessEditor::~HeadlessEditor()
{
    close();
}

bool HeadlessEditor::open (const std::string& descriptionPath, const std::string& templateName,
                           std::string& error)
{
    auto description = std::make_shared<VSTGUI::UIDescription>();
    if (!description->parseFile (descriptionPath))
    {
        error = "cannot read the UI description: " + description->getError();
        return false;
    }
    if (!core.build (description, templateName))
    {
        error = "cannot build template \"" + templateName + "\"" +
                (description->getError().empty() ? "" : ": " + description->getError());
        return false;
    }
    // The offscreen backend can only be made after build, because it wraps the frame that build
    // creates.
    backend = std::make_unique<VSTGUI::OffscreenFrame> (core.getFrame(), scale);
    core.open (backend.get());
    return true;
}

void HeadlessEditor::close()
{
    backend.reset(); // closes the frame first: every gesture ends while the views still stand
    core.close();
}

} // namespace TestHost
