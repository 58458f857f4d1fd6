// The Windows module's editor under wine64 (run under xvfb-run): the Windows test host opens it
// in a top-level window, real X input reaches it through wine, and its picture is compared with
// the Linux editor's render of the same parameter values.
#include "EditorHost.h"
#include "TestHost.h"
#include "WineSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>

namespace
{

using namespace std::chrono_literals;
using WineTest::Program;

constexpr int kWidth = 810, kHeight = 480;
// Places in the editor, from its layout.
constexpr int kDuckX = 525, kDuckY = 295;             // Duck button, 50 by 40 at 500, 275
constexpr int kGainX = 160, kGainY = 48;              // Output Gain slider, 100 by 20 at 110, 38
constexpr int kGainFieldX = 245, kGainFieldY = 48;    // Output Gain field, 40 by 20 at 225, 38
constexpr int kRangeFieldX = 685, kRangeFieldY = 350; // Range field, 60 by 16 at 655, 342
constexpr int kKnobX = 205, kKnobY = 450;             // Lo-Cut knob, 60 by 60 at 175, 410
constexpr double kGainWheelStep = 0.0075;
constexpr unsigned kDuck = 6, kOutputGain = 11, kRange = 15;

// At most this many pixels of the 1x picture may differ from Linux by more than 24 levels: with
// the same hinting and whole-pixel advances, what is left is a few glyph edges that the two
// hinters place a little apart (79 pixels when this was written).
constexpr long kTextNoiseBeyond24 = 200;
// An empty part of the editor, away from every control.
constexpr int kEmptyX = 400, kEmptyY = 470;

const char* kHostExe = "testhost/klarvine-host.exe";
const char* kBundle = "Klarvine_2_DEMO.vst3";

// xdotool's key names for a value text (digits, sign, point, letters).
std::string keyNames (const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        out += c == '-'   ? "minus"
               : c == '.' ? "period"
               : c == '+' ? "plus"
               : c == ' ' ? "space"
                          : std::string (1, c);
        out += ' ';
    }
    return out;
}

[[maybe_unused]] ::testing::Environment* const winePrefix =
    ::testing::AddGlobalTestEnvironment (new WineTest::PrefixEnvironment (
        std::string (WINE_OUTPUT_DIR) + "/prefix", {kHostExe, kBundle}));

// The numbers of an "ok ..." answer.
std::vector<double> numbers (const std::string& answer)
{
    std::istringstream in (answer);
    std::string ok;
    in >> ok;
    std::vector<double> out;
    for (double v; in >> v;)
        out.push_back (v);
    return out;
}

class WineEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!WineTest::haveWindowsBuild ({kHostExe, kBundle}))
            GTEST_SKIP() << "no Windows build at " << WineTest::windowsBuild();
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE (WineTest::PrefixEnvironment::prefix()->ok())
            << WineTest::PrefixEnvironment::prefix()->why();
        const std::string build = WineTest::windowsBuild();
        host = std::make_unique<Program> (std::vector<std::string>{
            build + "/" + kHostExe, "window", WineTest::windowsPath (build + "/" + kBundle)});
        ASSERT_EQ (host->readLine (120s), "ready");
    }
    void TearDown() override
    {
        if (host)
        {
            EXPECT_EQ (host->ask ("quit"), "ok");
        }
        host.reset();
    }
    std::string ask (const std::string& command) { return host->ask (command); }
    double value (unsigned tag)
    {
        auto v = numbers (ask ("values " + std::to_string (tag) + " " + std::to_string (tag)));
        return v.size() == 1 ? v[0] : -1.;
    }
    void pump (int ms) { ASSERT_EQ (ask ("pump " + std::to_string (ms)), "ok"); }
    static bool at (int x, int y, const std::string& then)
    {
        return WineTest::xdotool ("mousemove --sync " + std::to_string (x) + " " +
                                  std::to_string (y) + " " + then);
    }

    std::unique_ptr<Program> host;
};

// The Linux build's controller: what the value texts mean, and the editor's render there.
class LinuxEditor
{
public:
    LinuxEditor()
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE_PATH, error);
        if (module)
            plug = std::make_unique<TestHost::PlugProvider> (*module, host);
    }
    bool ok() const { return plug && plug->ok(); }
    double normalized (unsigned tag, const std::string& text)
    {
        Steinberg::Vst::String128 wide{};
        for (std::size_t i = 0; i < text.size() && i < 127; ++i)
            wide[i] = static_cast<Steinberg::char16> (text[i]);
        Steinberg::Vst::ParamValue n = -1;
        plug->controller()->getParamValueByString (tag, wide, n);
        return n;
    }
    std::string text (unsigned tag, double normalizedValue)
    {
        Steinberg::Vst::String128 wide{};
        plug->controller()->getParamStringByValue (tag, normalizedValue, wide);
        std::string out;
        for (int i = 0; wide[i]; ++i)
            out.push_back (static_cast<char> (wide[i]));
        return out;
    }
    // The editor drawn headless with these values for tags 0 up, as 0xRRGGBB pixels.
    std::vector<uint32_t> render (const std::vector<double>& values)
    {
        for (std::size_t tag = 0; tag < values.size(); ++tag)
            plug->controller()->setParamNormalized (static_cast<Steinberg::Vst::ParamID> (tag),
                                                    values[tag]);
        TestHost::FolderResources bitmaps (KLARVINE_BITMAP_DIR);
        TestHost::HeadlessEditor editor (*plug, 1.);
        std::string error;
        std::vector<uint32_t> out;
        if (!editor.open (std::string (KLARVINE_BUNDLE_PATH) + "/Contents/Resources/editor.uidesc",
                          "view", error))
            return out;
        editor.offscreen().advance (1000);
        if (!editor.offscreen().render())
            return out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back (editor.offscreen().getPixel (x, y) & 0xffffff);
        editor.close();
        return out;
    }

private:
    TestHost::HostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
};

} // namespace

TEST_F (WineEditor, OpensAsAChildWindowTakesRealInputAndLooksLikeTheLinuxEditor)
{
    LinuxEditor linuxEditor;
    ASSERT_TRUE (linuxEditor.ok());
    ASSERT_EQ (ask ("open"), "ok 810 480");
    pump (300);
    ask ("edits");

    // A click on Duck switches it on, as one bracketed edit.
    ASSERT_TRUE (at (kDuckX, kDuckY, "click 1"));
    pump (200);
    EXPECT_EQ (ask ("edits"), "ok begin:6 perform:6:1 end:6");
    EXPECT_EQ (value (kDuck), 1.);

    // One wheel step up over Output Gain moves it by its wheel increment; the gesture ends half a
    // second after the step.
    const double gain = value (kOutputGain);
    ASSERT_TRUE (at (kGainX, kGainY, "click 4"));
    pump (200);
    const double stepped = value (kOutputGain);
    EXPECT_NEAR (stepped, std::min (1., gain + kGainWheelStep), 1e-6);
    pump (700);
    std::string e = ask ("edits");
    EXPECT_EQ (e.rfind ("ok begin:11 perform:11:", 0), 0u) << e;
    EXPECT_NE (e.find ("end:11"), std::string::npos) << e;

    // A double click opens the Output Gain field; typed text and Return set the value.
    const std::string gainText = linuxEditor.text (kOutputGain, 0.25);
    ASSERT_FALSE (gainText.empty());
    ASSERT_TRUE (at (kGainFieldX, kGainFieldY, "click --repeat 2 --delay 60 1"));
    pump (200);
    ASSERT_TRUE (WineTest::xdotool ("key --delay 30 " + keyNames (gainText) + " Return"));
    pump (300);
    EXPECT_NEAR (value (kOutputGain), linuxEditor.normalized (kOutputGain, gainText), 1e-6)
        << "typed " << gainText;

    // Keys the host hands over through onKeyDown reach the field being edited the same way.
    const std::string rangeText = linuxEditor.text (kRange, 0.4);
    ASSERT_TRUE (at (kRangeFieldX, kRangeFieldY, "click --repeat 2 --delay 60 1"));
    pump (200);
    EXPECT_EQ (ask ("keys " + rangeText), "ok handled " + std::to_string (rangeText.size() + 1));
    pump (200);
    EXPECT_NEAR (value (kRange), linuxEditor.normalized (kRange, rangeText), 1e-6)
        << "typed " << rangeText;

    // With the mouse gone and the fades over, the picture is the Linux render of the same values
    // but for the rasterisation of the text.
    ASSERT_TRUE (WineTest::xdotool ("mousemove --sync 1400 1000"));
    pump (1500);
    const auto shot = WineTest::screenPixels (0, 0, kWidth, kHeight);
    ASSERT_EQ (shot.size(), std::size_t (kWidth * kHeight));
    const auto reference = linuxEditor.render (numbers (ask ("values 0 70")));
    ASSERT_EQ (reference.size(), shot.size());
    const std::string out = WINE_OUTPUT_DIR;
    EXPECT_TRUE (WineTest::writePng (shot, kWidth, kHeight, out + "/editor-wine.png"));
    EXPECT_TRUE (WineTest::writePng (reference, kWidth, kHeight, out + "/editor-linux.png"));
    constexpr int kTolerance = 48;
    EXPECT_TRUE (WineTest::writePng (WineTest::differenceImage (shot, reference, kTolerance),
                                     kWidth, kHeight, out + "/editor-difference.png"));
    const auto d = WineTest::compare (shot, reference, kTolerance);
    std::printf ("wine against Linux: %.2f %% of the pixels differ by more than %d, mean channel "
                 "difference %.2f\n",
                 100. * d.differingShare, kTolerance, d.meanChannelDifference);
    EXPECT_LT (d.differingShare, 0.02) << "mean channel difference " << d.meanChannelDifference;
    EXPECT_LT (d.meanChannelDifference, 3.);
    // Text at 100 % is smooth and evenly spaced as on Linux: what differs is antialiasing noise.
    const auto pixels = [&] (int tolerance)
    {
        return std::lround (WineTest::compare (shot, reference, tolerance).differingShare * kWidth *
                            kHeight);
    };
    const long any = pixels (0), beyond24 = pixels (24);
    std::printf ("wine against Linux at 1x: %ld pixels differ, %ld of them by more than 24\n", any,
                 beyond24);
    EXPECT_LT (beyond24, kTextNoiseBeyond24);
    // Smooth, not aliased: the Attack Thresh field's text (60 by 16 at 335, 342) has many grey
    // levels between its light text and the dark field, as on Linux.
    std::set<uint32_t> levels;
    for (int y = 344; y < 356; ++y)
        for (int x = 345; x < 385; ++x)
            levels.insert (shot[std::size_t (y) * kWidth + x] & 0xff);
    EXPECT_GE (levels.size(), 16u);
}

// Keys the editor does not use are the host's: Space reaches the host's window before a value is
// typed and after it, after a click on an empty part of the editor and after a click on a knob;
// the editor holds the keyboard only while the field is typed into.
TEST_F (WineEditor, KeysTheEditorDoesNotUseReachTheHost)
{
    ASSERT_EQ (ask ("open"), "ok 810 480");
    pump (300);
    ASSERT_TRUE (at (kEmptyX, kEmptyY, "click 1"));
    pump (100);
    const auto spaces = [this]
    {
        std::istringstream in (ask ("spaces"));
        std::string ok, who;
        int n = -1;
        in >> ok >> n >> who;
        return std::make_pair (n, who);
    };
    int expected = spaces().first;
    auto spaceReachesTheHost = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        ASSERT_TRUE (WineTest::xdotool ("key space"));
        pump (150);
        EXPECT_EQ (spaces(), std::make_pair (++expected, std::string ("host")));
    };
    spaceReachesTheHost ("before typing");

    ASSERT_TRUE (at (kRangeFieldX, kRangeFieldY, "click --repeat 2 --delay 60 1"));
    pump (200);
    EXPECT_EQ (spaces().second, "editor") << "typing needs the keyboard";
    ASSERT_TRUE (WineTest::xdotool ("key --delay 30 minus 3 0 Return"));
    pump (300);
    EXPECT_EQ (spaces(), std::make_pair (expected, std::string ("host")))
        << "the typed keys were the field's";
    spaceReachesTheHost ("after Return");

    ASSERT_TRUE (at (kRangeFieldX, kRangeFieldY, "click --repeat 2 --delay 60 1"));
    pump (200);
    ASSERT_TRUE (at (kEmptyX, kEmptyY, "click 1"));
    pump (200);
    spaceReachesTheHost ("after a click on an empty part");

    ASSERT_TRUE (at (kKnobX, kKnobY, "click 1"));
    pump (200);
    spaceReachesTheHost ("after a click on a knob");
}

TEST_F (WineEditor, ScalesAndOpensAndClosesFiftyTimes)
{
    ASSERT_EQ (ask ("open"), "ok 810 480");
    EXPECT_EQ (ask ("scale 2"), "ok 1620 960");
    pump (200);
    EXPECT_EQ (ask ("close"), "ok children 0");

    EXPECT_EQ (ask ("cycles 50"), "ok children 0");
    ASSERT_EQ (ask ("open"), "ok 810 480");
    pump (200);
    EXPECT_EQ (ask ("close"), "ok children 0");
}
