// The tests' own small description and bitmaps, written to a folder, and a headless editor of the
// built bundle on the test host's controller.
#pragma once

#include "EditorHost.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace EditorTests
{

// The layout and tag numbers here are what the tests' coordinates and ids rely on: Duck 6,
// TriggerLevel 12, AttackThresh 13, AttackShape 8, Undo 59, MaxInput 67. The knob has 3 frames of
// 20 pixels, turned over 200 pixels of drag. The switch container shows off_panel or on_panel by
// Duck's value, with a 50 ms fade.
inline const char* kDescription = R"({"vstgui-ui-description": {
  "version": "1",
  "bitmaps": {
    "button": {"path": "button.png"}, "knob": {"path": "knob.png"},
    "vu_on": {"path": "vu_on.png"}, "vu_off": {"path": "vu_off.png"}
  },
  "control-tags": {"Duck": "6", "TriggerLevel": "12", "AttackThresh": "13", "AttackShape": "8",
                   "Undo": "59", "MaxInput": "67"},
  "templates": {
    "view": {"attributes": {"class": "CViewContainer", "size": "200, 160", "background-color": "#202020"},
      "children": {
        "COnOffButton": {"attributes": {"origin": "10, 10", "size": "20, 20", "bitmap": "button",
                         "control-tag": "Duck", "tooltip": "Duck mode"}},
        "CAnimKnob": {"attributes": {"origin": "40, 10", "size": "20, 20", "bitmap": "knob",
                      "control-tag": "TriggerLevel", "sub-pixmaps": "3", "height-of-one-image": "20",
                      "knob-range": "200", "zoom-factor": "1"}},
        "CTextEdit": {"attributes": {"origin": "70, 10", "size": "60, 16", "control-tag": "AttackThresh",
                      "style-doubleclick": "true", "font": "~ NormalFont", "font-color": "#f0f0f0",
                      "transparent": "true"}},
        "COptionMenu": {"attributes": {"origin": "70, 40", "size": "65, 20", "control-tag": "AttackShape",
                        "menu-popup-style": "true", "menu-check-style": "true"}},
        "CKickButton": {"attributes": {"origin": "140, 10", "size": "20, 20", "bitmap": "button",
                        "control-tag": "Undo"}},
        "CVuMeter": {"attributes": {"origin": "170, 0", "size": "10, 100", "bitmap": "vu_on",
                     "off-bitmap": "vu_off", "num-led": "100", "orientation": "vertical",
                     "decrease-step-value": "1", "control-tag": "MaxInput"}},
        "UIViewSwitchContainer": {"attributes": {"origin": "10, 60", "size": "40, 30",
                                  "template-names": "off_panel,on_panel", "template-switch-control": "Duck",
                                  "animation-style": "fade", "animation-time": "50"}}
      }},
    "off_panel": {"attributes": {"size": "40, 30", "background-color": "#ff0000"}},
    "on_panel": {"attributes": {"size": "40, 30", "background-color": "#0000ff"}}
  }
}})";

// The button strip's two frames, off then on; the render test expects kButtonOn where the clicked
// Duck button is drawn.
inline const VSTGUI::CColor kButtonOff{200, 0, 0}, kButtonOn{0, 200, 0};

// Writes the description and its PNGs into a fresh folder below the build folder.
inline std::filesystem::path writeFixture (const std::string& name)
{
    namespace fs = std::filesystem;
    // One folder per name, removed first, so files from an earlier run or another test cannot be
    // picked up.
    const fs::path dir = fs::path (EDITOR_OUTPUT_DIR) / name;
    fs::remove_all (dir);
    fs::create_directories (dir);
    // The ofstream is a temporary, closed at the end of the statement, so each file is complete
    // before anything reads it.
    auto write = [&] (const char* file, const std::vector<unsigned char>& bytes)
    {
        std::ofstream (dir / file, std::ios::binary)
            .write (reinterpret_cast<const char*> (bytes.data()),
                    static_cast<std::streamsize> (bytes.size()));
    };
    using TestSupport::makeStripPng;
    // Two 20 by 20 frames for the on-off and kick buttons: kButtonOff, then kButtonOn.
    write ("button.png", makeStripPng (20, 20, {kButtonOff, kButtonOn}));
    // Three knob frames; the last, {255, 0, 255}, is what the render test finds with Trigger Level
    // set to 1.
    write ("knob.png", makeStripPng (20, 20, {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}}));
    // One frame each for the meter's lit and unlit bitmaps, 10 by 100 like the meter.
    write ("vu_on.png", makeStripPng (10, 100, {{250, 250, 250}}));
    write ("vu_off.png", makeStripPng (10, 100, {{5, 5, 5}}));
    std::ofstream (dir / "editor.uidesc") << kDescription;
    return dir;
}

// Each test loads the bundle, writes its own fixture folder named after the test, and opens a
// headless editor on the description's "view" template at scale 1.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // Same load-then-provider order as ControllerFixture; a fatal failure here skips the test
        // body.
        module = TestHost::Module::load (KLARVINE_BUNDLE_PATH, error);
        ASSERT_TRUE (module) << error;
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        ASSERT_TRUE (plug->ok()) << plug->error();
        // The folder is named after the running test, so tests never share files.
        dir = writeFixture (::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Created before the editor and reset after it, so it outlives the editor that is opened
        // on this folder.
        resources = std::make_unique<TestHost::FolderResources> (dir.string());
        editor = std::make_unique<TestHost::HeadlessEditor> (*plug, 1.);
        ASSERT_TRUE (editor->open ((dir / "editor.uidesc").string(), "view", error)) << error;
        // Edits sent while the editor opened are dropped, so each test sees only its own.
        plug->handler().clear();
    }
    void TearDown() override
    {
        // Reverse of SetUp: editor, resources, then plug and module; host is a plain member and
        // goes last, with the fixture.
        editor.reset();
        resources.reset();
        plug.reset();
        module.reset();
    }
    // Returns the vector by value: a snapshot of the calls so far, not updated by later edits.
    std::vector<TestHost::EditRecord> edits() { return plug->handler().edits(); }
    Steinberg::Vst::IEditController* controller() { return plug->controller(); }
    VSTGUI::OffscreenFrame& off() { return editor->offscreen(); }
    std::vector<VSTGUI::CControl*> controls (Steinberg::Vst::ParamID tag)
    {
        // May be empty for a tag no control uses; tests that call .at (0) on it then throw.
        return editor->editor().getBinding().getControls (tag);
    }

    TestHost::HostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::filesystem::path dir;
    std::unique_ptr<TestHost::FolderResources> resources;
    std::unique_ptr<TestHost::HeadlessEditor> editor;
};

} // namespace EditorTests
