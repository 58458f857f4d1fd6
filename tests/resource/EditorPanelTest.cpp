// The editor of the built bundle on its real controller, drawn headless from the generated
// description and bitmaps: renders written to the build folder for a person to look at, pixel
// probes that the views show the frames their parameters select, the two scales agreeing, and
// the scope's threshold lines taking the presses they should.
#include "CommaLocale.h"
#include "EditorHost.h"
#include "LayoutPlaces.h"
#include "UiDescTree.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cslider.h"
#include "vstgui/lib/controls/ctextedit.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Steinberg::Vst::ParamID;

// The text of the fields fills cairo's and fontconfig's caches; the test program owns the
// process and lets them go at its end.
class DrawingCaches : public ::testing::Environment
{
public:
    void TearDown() override { VSTGUI::releaseDrawingCaches(); }
};
const auto* const drawingCaches = ::testing::AddGlobalTestEnvironment (new DrawingCaches);

// Parameter tags the probes use.
constexpr ParamID kAttackShape = 8, kReleaseShape = 9, kAttackThresh = 13, kReleaseThresh = 14,
                  kAttackTime = 28, kThresholdsLocked = 62;

struct Png
{
    std::shared_ptr<cairo_surface_t> surface;
    int width() const { return cairo_image_surface_get_width (surface.get()); }
    int height() const { return cairo_image_surface_get_height (surface.get()); }
    uint32_t at (int x, int y) const
    {
        const auto* row = cairo_image_surface_get_data (surface.get()) +
                          y * cairo_image_surface_get_stride (surface.get());
        return reinterpret_cast<const uint32_t*> (row)[x];
    }
};

Png loadBitmap (const std::string& file)
{
    const std::string path = std::string (KLARVINE_BITMAP_DIR) + "/" + file;
    Png png{std::shared_ptr<cairo_surface_t> (cairo_image_surface_create_from_png (path.c_str()),
                                              cairo_surface_destroy)};
    EXPECT_EQ (cairo_surface_status (png.surface.get()), CAIRO_STATUS_SUCCESS) << path;
    return png;
}

int channel (uint32_t p, int c)
{
    return static_cast<int> ((p >> (8 * c)) & 0xff);
}

struct Rect
{
    int x, y, w, h;
    bool contains (int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool overlaps (const Rect& r) const
    {
        return x < r.x + r.w && r.x < x + w && y < r.y + r.h && r.y < y + h;
    }
};

// The duck labels, each where the layout shows it.
const char* const kDuckLabels[] = {"duck_label_1", "duck_label_2", "duck_label_3", "duck_label_4",
                                   "duck_label_5"};

Rect labelPlace (const char* bitmap)
{
    const auto places = backgroundPlaces (bitmap);
    EXPECT_EQ (places.size(), 1u) << bitmap;
    if (places.empty())
        return {};
    return {places[0].x, places[0].y, places[0].w, places[0].h};
}

// One editor on a freshly loaded bundle, its parameters set before it opens.
class Panel
{
public:
    Panel (double pixelScale, const std::vector<std::pair<const char*, const char*>>& settings,
           const std::vector<std::pair<ParamID, double>>& normalized = {})
        : scale (pixelScale)
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE_PATH, error);
        if (!module)
        {
            ADD_FAILURE() << error;
            return;
        }
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        if (!plug->ok())
        {
            ADD_FAILURE() << plug->error();
            return;
        }
        for (const auto& [title, text] : settings)
            setByText (title, text);
        for (const auto& [tag, value] : normalized)
            controller()->setParamNormalized (tag, value);
        resources = std::make_unique<TestHost::FolderResources> (KLARVINE_BITMAP_DIR);
        editor = std::make_unique<TestHost::HeadlessEditor> (*plug, scale);
        if (!editor->open (KLARVINE_BUNDLE_PATH "/Contents/Resources/editor.uidesc", "view", error))
        {
            ADD_FAILURE() << error;
            editor.reset();
            return;
        }
        editor->offscreen().advance (400); // switches finish their fades
        plug->handler().clear();
    }
    ~Panel()
    {
        editor.reset();
        resources.reset();
        plug.reset();
        module.reset();
    }
    bool ok() const { return editor != nullptr; }

    Steinberg::Vst::IEditController* controller() { return plug->controller(); }
    VSTGUI::OffscreenFrame& off() { return editor->offscreen(); }
    std::vector<VSTGUI::CControl*> controls (ParamID tag)
    {
        return editor->editor().getBinding().getControls (tag);
    }

    // Where the visible controls lie over a place of the frame: a slider where its handle is,
    // any other control wholly.
    std::vector<Rect> controlsOver (const Rect& place)
    {
        std::vector<Rect> out;
        collectControls (*editor->frame(), place, out);
        return out;
    }

    void setByText (const char* title, const char* text)
    {
        auto tag = TestHost::findParameterByTitle (controller(), title);
        ASSERT_TRUE (tag) << title;
        Steinberg::Vst::String128 wide{};
        VSTGUI::VST3ParameterHost::toUtf16 (text, wide, 128);
        Steinberg::Vst::ParamValue value = 0;
        ASSERT_EQ (controller()->getParamValueByString (*tag, wide, value), Steinberg::kResultOk)
            << title << " = " << text;
        controller()->setParamNormalized (*tag, value);
    }

    // The rendered pixels, kept beyond the panel (one panel at a time shares the module's factory).
    std::vector<uint32_t> pixels()
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < off().getPixelHeight(); ++y)
            for (int x = 0; x < off().getPixelWidth(); ++x)
                out.push_back (off().getPixel (x, y));
        return out;
    }

    // Renders and writes the picture below the build folder.
    void render (const std::string& name)
    {
        ASSERT_TRUE (off().render());
        std::filesystem::create_directories (EDITOR_RENDER_DIR);
        EXPECT_TRUE (off().writePNG (std::string (EDITOR_RENDER_DIR) + "/" + name + ".png"));
    }

    // Pixels of the render that do not show frame `frame` of the bitmap placed at `origin`, among
    // those the bitmap covers opaquely and that lie outside `skip` (all in 1x pixels). Fails when
    // fewer than `least` pixels could be compared.
    int mismatches (const std::string& stem, int frames, int frame, int x0, int y0,
                    const std::vector<Rect>& skip = {}, int least = 20, const Rect* only = nullptr)
    {
        const int s = static_cast<int> (scale);
        const Png png = loadBitmap (stem + (s == 2 ? "_2x.png" : ".png"));
        const int frameHeight = png.height() / frames;
        int compared = 0, wrong = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < png.width(); ++x)
            {
                const uint32_t want = png.at (x, frame * frameHeight + y);
                if ((want >> 24) != 0xff)
                    continue;
                const int ex = x0 * s + x, ey = y0 * s + y;
                const bool skipped =
                    (only && !only->contains (ex / s, ey / s)) ||
                    std::any_of (skip.begin(), skip.end(),
                                 [&] (const Rect& r) { return r.contains (ex / s, ey / s); });
                if (skipped)
                    continue;
                ++compared;
                const uint32_t got = off().getPixel (ex, ey);
                for (int c = 0; c < 4; ++c)
                    if (std::abs (channel (got, c) - channel (want, c)) > 1)
                    {
                        ++wrong;
                        break;
                    }
            }
        EXPECT_GE (compared, least) << stem << " frame " << frame;
        return wrong;
    }

    double scale;
    TestHost::HostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::unique_ptr<TestHost::FolderResources> resources;
    std::unique_ptr<TestHost::HeadlessEditor> editor;

private:
    static void collectControls (const VSTGUI::CViewContainer& container, const Rect& place,
                                 std::vector<Rect>& out)
    {
        for (auto* v : container.getChildren())
        {
            if (!v->isVisibleInFrame())
                continue;
            if (auto* inner = v->asViewContainer())
            {
                collectControls (*inner, place, out);
                continue;
            }
            if (!dynamic_cast<VSTGUI::CControl*> (v))
                continue;
            VSTGUI::CRect r = v->getViewSize();
            if (auto* slider = dynamic_cast<VSTGUI::CSlider*> (v))
                r = slider->getHandleRect();
            VSTGUI::CPoint at (r.left, r.top);
            v->localToFrame (at);
            const Rect inFrame{int (at.x), int (at.y), int (r.getWidth()), int (r.getHeight())};
            if (inFrame.overlaps (place))
                out.push_back (inFrame);
        }
    }
};

int listIndex (Panel& p, ParamID tag, int entries)
{
    return static_cast<int> (
        std::lround (p.controller()->getParamNormalized (tag) * (entries - 1)));
}

const char* const kAttackPictures[] = {"att_linear_db", "att_ez_lo_hi", "att_ez_hi", "att_ez_lo"};
const char* const kReleasePictures[] = {"rel_linear_db", "rel_ez_lo_hi", "rel_ez_hi", "rel_ez_lo"};

// Views that show the defaults: set A lit, Duck off with the regular groups and no duck labels,
// times as knobs on the frame of their value.
void probeDefaults (Panel& p)
{
    EXPECT_EQ (p.mismatches ("A", 2, 0, 725, 5), 0);
    EXPECT_EQ (p.mismatches ("B", 2, 0, 775, 5), 0);
    EXPECT_EQ (p.mismatches ("copyToB", 2, 0, 750, 5), 0);
    EXPECT_EQ (p.mismatches ("duck", 2, 0, 500, 275), 0);
    EXPECT_EQ (p.mismatches ("bypass", 2, 0, 145, 5), 0);
    // The panel itself where the duck labels would lie (less the controls over them).
    for (const char* name : kDuckLabels)
    {
        const Rect label = labelPlace (name);
        EXPECT_EQ (p.mismatches ("background", 1, 0, 0, 0, p.controlsOver (label), 20, &label), 0)
            << name << " at " << label.x << "," << label.y;
    }
    // The regular groups: attack on the left.
    EXPECT_EQ (p.mismatches (kAttackPictures[listIndex (p, kAttackShape, 4)], 1, 0, 505, 155), 0);
    EXPECT_EQ (p.mismatches (kReleasePictures[listIndex (p, kReleaseShape, 4)], 1, 0, 565, 155), 0);
    // The attack time's knob, outside its value field, shows the frame of its value.
    auto knobs = p.controls (kAttackTime);
    ASSERT_FALSE (knobs.empty());
    for (auto* c : knobs)
        if (auto* knob = dynamic_cast<VSTGUI::CAnimKnob*> (c))
        {
            const double v = p.controller()->getParamNormalized (kAttackTime);
            EXPECT_NEAR (knob->getFrameIndex(), v * 135, 0.51);
            EXPECT_EQ (p.mismatches ("knob1_thin", 136, knob->getFrameIndex(), 495, 60,
                                     {{505, 77, 40, 16}}),
                       0);
        }
}

TEST (EditorPanel, DefaultsShowSetAAndTheRegularGroups)
{
    Panel p (1., {});
    ASSERT_TRUE (p.ok());
    p.render ("panel_defaults");
    probeDefaults (p);
}

TEST (EditorPanel, DuckModeSwapsTheGroupsAndShowsTheDuckLabels)
{
    Panel p (1., {{"Duck", "Yes"}, {"Attack Shape", "Linear"}, {"Release Shape", "Scooped"}});
    ASSERT_TRUE (p.ok());
    p.render ("panel_duck");
    EXPECT_EQ (p.mismatches ("duck", 2, 1, 500, 275), 0);
    for (const char* name : kDuckLabels)
    {
        const Rect label = labelPlace (name);
        EXPECT_EQ (p.mismatches (name, 1, 0, label.x, label.y, p.controlsOver (label)), 0)
            << name << " at " << label.x << "," << label.y;
    }
    // Attack and release have changed sides: the attack picture and menu now on the right.
    EXPECT_EQ (p.mismatches ("att_linear_db", 1, 0, 565, 155), 0);
    EXPECT_EQ (p.mismatches ("rel_ez_lo", 1, 0, 505, 155), 0);
    auto menus = p.controls (kAttackShape);
    ASSERT_FALSE (menus.empty());
    for (auto* m : menus)
        if (m->isVisibleInFrame())
        {
            VSTGUI::CPoint at (0, 0);
            m->localToFrame (at);
            EXPECT_EQ (m->getViewSize().left + at.x, 570);
            EXPECT_EQ (m->getViewSize().top + at.y, 202);
        }
}

TEST (EditorPanel, SyncShowsTheNoteMenuAndSliderInPlaceOfTheKnob)
{
    Panel p (1., {{"Sync Attack", "Yes"}, {"Sync Hold Closed", "Yes"}});
    ASSERT_TRUE (p.ok());
    p.render ("panel_sync");
    EXPECT_EQ (p.mismatches ("S", 2, 1, 545, 38), 0);
    EXPECT_EQ (p.mismatches ("S", 2, 1, 625, 388), 0);
    // The note slider's groove, apart from its handle, where the knob was.
    for (auto [tag, stem, x, y] : {std::tuple{ParamID (44), "slider_notes", 495, 95},
                                   std::tuple{ParamID (47), "slider_notes_special", 575, 445}})
    {
        std::vector<Rect> skip;
        for (auto* c : p.controls (tag))
            if (auto* slider = dynamic_cast<VSTGUI::CSlider*> (c); slider && c->isVisibleInFrame())
            {
                VSTGUI::CRect h = slider->getHandleRect();
                VSTGUI::CPoint at (h.left, h.top);
                slider->localToFrame (at);
                skip.push_back ({int (at.x), int (at.y), int (h.getWidth()), int (h.getHeight())});
            }
        ASSERT_EQ (skip.size(), 1u) << stem;
        EXPECT_EQ (p.mismatches (stem, 1, 0, x, y, skip), 0) << stem;
    }
    // The knob is gone from there: its ring would lie over the slider's place.
    EXPECT_GT (p.mismatches ("knob1_thin", 136, 0, 495, 60, {{505, 77, 40, 16}}), 50);
}

TEST (EditorPanel, SetBLightsBAndOffersCopyToA)
{
    Panel p (1., {{"AB", "B"}});
    ASSERT_TRUE (p.ok());
    p.render ("panel_set_b");
    EXPECT_EQ (p.mismatches ("A", 2, 1, 725, 5), 0);
    EXPECT_EQ (p.mismatches ("B", 2, 1, 775, 5), 0);
    EXPECT_EQ (p.mismatches ("copyToA", 2, 0, 750, 5), 0);
    auto paste = p.controls (61);
    int visible = 0;
    for (auto* c : paste)
        if (c->isVisibleInFrame())
        {
            ++visible;
            EXPECT_EQ (c->getTooltipText(), "Copy B to A, and go to A.");
        }
    EXPECT_EQ (visible, 1);
}

// Mean difference per channel (of 255) between the renders over blocks of 8 x 8 pixels of the
// 1x one (16 x 16 of the 2x one), and the share of blocks where a channel differs by more than 16.
struct Agreement
{
    double mean;
    double badShare;
};

Agreement agreement (const std::vector<uint32_t>& one, const std::vector<uint32_t>& two)
{
    double sum = 0.0;
    int blocks = 0, bad = 0;
    for (int by = 0; by + 8 <= 480; by += 8)
        for (int bx = 0; bx + 8 <= 810; bx += 8)
        {
            double worst = 0.0;
            for (int c = 0; c < 4; ++c)
            {
                double a = 0.0, b = 0.0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x)
                    {
                        a += channel (one[static_cast<std::size_t> (y * 810 + x)], c);
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx)
                                b += channel (two[static_cast<std::size_t> ((2 * y + dy) * 1620 +
                                                                            2 * x + dx)],
                                              c);
                    }
                const double d = std::abs (a / 64.0 - b / 256.0);
                sum += d;
                worst = std::max (worst, d);
            }
            ++blocks;
            bad += worst > 16.0;
        }
    return {sum / (4.0 * blocks), static_cast<double> (bad) / blocks};
}

TEST (EditorPanel, AtScaleTwoEveryBitmapComesFromItsTwoXFileAndTheScalesAgree)
{
    std::vector<uint32_t> one, two, duck;
    {
        Panel p (1., {});
        ASSERT_TRUE (p.ok());
        ASSERT_TRUE (p.off().render());
        one = p.pixels();
    }
    {
        Panel p (2., {});
        ASSERT_TRUE (p.ok());
        p.render ("panel_defaults_2x");
        probeDefaults (p);
        two = p.pixels();
    }
    {
        Panel p (2., {{"Duck", "Yes"}, {"Sync Attack", "Yes"}});
        ASSERT_TRUE (p.ok());
        p.render ("panel_duck_2x");
        duck = p.pixels();
    }
    ASSERT_EQ (one.size(), 810u * 480u);
    ASSERT_EQ (two.size(), 4u * 810u * 480u);
    ASSERT_EQ (duck.size(), two.size());
    // Text is drawn by the fonts at each scale and lands on slightly different pixels: about 0.1 %
    // of the blocks. The same panel in duck mode with one time synced differs in about 1.7 %.
    const Agreement same = agreement (one, two);
    EXPECT_LT (same.mean, 1.0);
    EXPECT_LT (same.badShare, 0.005);
    EXPECT_GT (agreement (one, duck).badShare, 0.005);
}

// The scope's lines: where the release line shows, a press within 3 pixels of it drags the
// release threshold; everywhere else, and while the thresholds are locked, the attack line's
// slider takes the press.
// The top row, in the frame, of the scope line bound to the tag (the slider of the scope's size).
double lineRow (Panel& p, ParamID tag)
{
    for (auto* c : p.controls (tag))
        if (auto* slider = dynamic_cast<VSTGUI::CSlider*> (c);
            slider && c->getViewSize().getWidth() == 288)
        {
            VSTGUI::CPoint top (0, slider->getHandleRect().top);
            slider->localToFrame (top);
            return top.y;
        }
    ADD_FAILURE() << "no scope line for tag " << tag;
    return 0;
}

std::vector<ParamID> editedTags (Panel& p)
{
    std::vector<ParamID> tags;
    for (const auto& e : p.plug->handler().edits())
        if (e.kind == TestHost::EditRecord::kPerform &&
            std::find (tags.begin(), tags.end(), e.id) == tags.end())
            tags.push_back (e.id);
    return tags;
}

// The scope and the meters with values as the meter reception would set them: each column shows
// the minimum picture below its minimum, the maximum picture up to its maximum and the scope's
// back above; the time bar stands at its column.
TEST (EditorPanel, ScopeColumnsAndMetersShowTheirHistoryAndLevels)
{
    std::vector<std::pair<ParamID, double>> values{{kThresholdsLocked, 0.0},
                                                   {kAttackThresh, 0.72},
                                                   {kReleaseThresh, 0.58},
                                                   {64, 200.0 / 287.0},
                                                   {65, 0.92},
                                                   {66, 0.78},
                                                   {67, 0.81},
                                                   {68, 0.66},
                                                   {69, 0.71},
                                                   {70, 0.55},
                                                   {63, 1.0}};
    auto columnMax = [] (int c)
    { return 0.62 + 0.22 * std::sin (c * 0.09) * std::cos (c * 0.021); };
    auto columnMin = [&] (int c)
    { return std::max (0.0, columnMax (c) - 0.24 - 0.08 * std::sin (c * 0.31)); };
    for (int c = 0; c < 288; ++c)
    {
        values.emplace_back (1000 + c, columnMax (c));
        values.emplace_back (2000 + c, columnMin (c));
    }
    Panel p (1., {}, values);
    ASSERT_TRUE (p.ok());
    p.render ("panel_activity");

    const Png min = loadBitmap ("vu_scope_min.png");
    const Png max = loadBitmap ("vu_scope_max.png");
    const Png back = loadBitmap ("scope_back.png");
    const double attackRow = lineRow (p, kAttackThresh), releaseRow = lineRow (p, kReleaseThresh);
    auto clearOfLines = [&] (int row)
    { return std::abs (row - attackRow) > 3 && std::abs (row - releaseRow) > 3; };
    int probed = 0;
    for (int c : {5, 40, 77, 150, 260})
    {
        // Rows of the column (0 at the top) where its minimum and maximum lie.
        const int minRow = 265 - static_cast<int> (columnMin (c) * 265);
        const int maxRow = 265 - static_cast<int> (columnMax (c) * 265);
        const struct
        {
            int row;
            const Png& picture;
            int pictureX;
        } probes[] = {{(minRow + 265) / 2, min, 0},
                      {(minRow + maxRow) / 2, max, 0},
                      {maxRow / 2, back, 2 + c}};
        for (const auto& probe : probes)
        {
            if (!clearOfLines (65 + probe.row))
                continue;
            ++probed;
            EXPECT_EQ (p.off().getPixel (22 + c, 65 + probe.row),
                       probe.picture.at (probe.pictureX, probe.row))
                << "column " << c << " row " << probe.row;
        }
    }
    EXPECT_GE (probed, 12);
    // The time bar: a white line in column 200.
    EXPECT_NE (p.off().getPixel (22 + 200, 70), p.off().getPixel (22 + 199, 70));
    EXPECT_EQ (p.mismatches ("not_active_active", 2, 1, 100, 340), 0);
}

TEST (EditorPanel, TheReleaseLineIsGrabbedWithinThreePixels)
{
    const double attack = 0.75, release = 0.45;
    Panel p (1., {},
             {{kThresholdsLocked, 0.0}, {kAttackThresh, attack}, {kReleaseThresh, release}});
    ASSERT_TRUE (p.ok());
    const struct
    {
        double dy; // from the release line's top row; the line is 2 pixels high
        ParamID dragged;
    } cases[] = {{0, kReleaseThresh},   {1, kReleaseThresh},   {-3, kReleaseThresh},
                 {4.5, kReleaseThresh}, {-3.5, kAttackThresh}, {5.5, kAttackThresh},
                 {-60, kAttackThresh}};
    for (const auto& c : cases)
    {
        p.controller()->setParamNormalized (kAttackThresh, attack);
        p.controller()->setParamNormalized (kReleaseThresh, release);
        p.off().advance (50); // the views follow the controller
        p.plug->handler().clear();
        const double row = lineRow (p, kReleaseThresh);
        ASSERT_GT (std::abs (lineRow (p, kAttackThresh) - row), 60);
        p.off().drag (VSTGUI::CPoint (150, row + c.dy), VSTGUI::CPoint (150, row + c.dy - 20));
        EXPECT_EQ (editedTags (p), std::vector<ParamID>{c.dragged}) << "press at " << c.dy;
    }
    // Locked thresholds hide the release line: the attack line's slider takes the press.
    p.controller()->setParamNormalized (kThresholdsLocked, 1.0);
    p.controller()->setParamNormalized (kReleaseThresh, release);
    p.off().advance (100);
    p.plug->handler().clear();
    const double row = lineRow (p, kReleaseThresh);
    p.off().drag (VSTGUI::CPoint (150, row), VSTGUI::CPoint (150, row - 20));
    EXPECT_EQ (editedTags (p), std::vector<ParamID>{kAttackThresh});
}

// Under a host's comma-decimal locale the description's decimal attributes still hold: one
// wheel step on the Trigger Level knob is its "wheel-inc-value" of 0.025, 2 dB of its 80, and
// the field beside it shows the value with a point.
TEST (EditorPanel, AWheelStepAndTheFieldsUnderADecimalCommaLocale)
{
    constexpr ParamID kTriggerLevel = 12;
    TestLocale::CommaLocale german;
    ASSERT_EQ (german.error(), "");
    Panel p (1., {{"Trigger Level", "10"}});
    ASSERT_TRUE (p.ok());
    const double start = p.controller()->getParamNormalized (kTriggerLevel);
    ASSERT_NEAR (start, 30. / 80., 1e-6);
    ASSERT_TRUE (p.off().wheel (VSTGUI::CPoint (100, 415), 0, 1)); // the knob, beside its field
    double last = start;
    for (const auto& e : p.plug->handler().edits())
        if (e.kind == TestHost::EditRecord::kPerform && e.id == kTriggerLevel)
            last = e.value;
    EXPECT_NEAR (last, start + 0.025, 1e-6) << "one step of 2 dB";
    p.off().advance (50);
    std::vector<std::string> fields;
    for (auto* control : p.controls (kTriggerLevel))
        if (auto* field = dynamic_cast<VSTGUI::CTextEdit*> (control))
            fields.push_back (field->getText());
    EXPECT_EQ (fields, std::vector<std::string>{"12.0"});
}

// Every control tag of the description is a parameter of the controller, keyed by its title
// with the blanks removed, and every parameter has its control tag.
TEST (EditorPanel, ControlTagsAreTheControllersParameterTitlesWithoutBlanks)
{
    UiNode root;
    std::string error;
    ASSERT_TRUE (parseUiDescription (
        readFile (KLARVINE_BUNDLE_PATH "/Contents/Resources/editor.uidesc"), root, error))
        << error;
    const UiNode* tags = root.find ("vstgui-ui-description")->find ("control-tags");
    ASSERT_NE (tags, nullptr);

    TestHost::HostContext host; // declared first, so it outlives the components made with it
    std::string loadError;
    auto module = TestHost::Module::load (KLARVINE_BUNDLE_PATH, loadError);
    ASSERT_TRUE (module) << loadError;
    TestHost::PlugProvider plug (*module, host);
    ASSERT_TRUE (plug.ok()) << plug.error();
    auto* controller = plug.controller();
    std::map<std::string, ParamID> byKey;
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (i, info), Steinberg::kResultOk);
        std::string key;
        for (auto c : info.title)
        {
            if (c == 0)
                break;
            if (c != ' ')
                key += static_cast<char> (c);
        }
        byKey[key] = info.id;
    }
    EXPECT_EQ (byKey.size(), tags->members.size());
    for (const auto& [key, tag] : tags->members)
    {
        ASSERT_TRUE (byKey.count (key)) << "no parameter titled like " << key;
        EXPECT_EQ (std::to_string (byKey[key]), tag.text) << key;
    }
}

// Every value field of the editor, shown or not, in drawing order.
void collectFields (VSTGUI::CView* view, std::vector<VSTGUI::CTextEdit*>& out)
{
    if (auto* field = dynamic_cast<VSTGUI::CTextEdit*> (view))
        out.push_back (field);
    if (auto* container = view->asViewContainer())
        for (auto* child : container->getChildren())
            collectFields (child, out);
}

// Widths of texts in a font, as the fields measure them when they draw.
class TextMeasure
{
public:
    TextMeasure()
        : surface (cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 8, 8), cairo_surface_destroy),
          cr (cairo_create (surface.get()), cairo_destroy)
    {
    }
    double width (const std::string& text, const VSTGUI::CFontRef& font)
    {
        VSTGUI::CDrawContext context (cr.get(), 1.);
        context.setFont (font);
        return context.getStringWidth (text);
    }

private:
    std::shared_ptr<cairo_surface_t> surface;
    std::shared_ptr<cairo_t> cr;
};

// Each field shows the widest text its parameter can show between its frame's lines: every
// step of a stepped parameter, and a fine sweep of a continuous one (its texts change width
// only where a digit, a sign or "off" comes or goes).
TEST (EditorPanel, EveryValueFieldShowsItsWidestTextInsideItsFrame)
{
    Panel p (1., {});
    ASSERT_TRUE (p.ok());
    std::vector<VSTGUI::CTextEdit*> fields;
    collectFields (p.editor->frame(), fields);
    // Eight on the panel, the skip pattern, and ten times: attack and release in both groups.
    ASSERT_EQ (fields.size(), 19u);
    TextMeasure measure;
    for (auto* field : fields)
    {
        const bool stepped = field->getMax() > 1.f;
        const int count = stepped ? static_cast<int> (field->getMax()) + 1 : 10001;
        std::string widest;
        double widestWidth = 0;
        std::map<std::string, double> seen;
        for (int i = 0; i < count; ++i)
        {
            const float v = stepped ? static_cast<float> (i) : static_cast<float> (i) / (count - 1);
            field->setValue (v); // shows the parameter's text for the value
            const std::string text = field->getText();
            if (seen.count (text))
                continue;
            const double w = seen[text] = measure.width (text, field->getFont());
            if (w > widestWidth)
            {
                widestWidth = w;
                widest = text;
            }
        }
        const auto& r = field->getViewSize();
        const bool framed = !(field->getStyle() & VSTGUI::CParamDisplay::kNoFrame);
        const double inside = r.getWidth() - (framed ? 2 * field->getFrameWidth() : 0);
        EXPECT_LE (widestWidth, inside)
            << "tag " << field->getTag() << ": \"" << widest << "\" is " << widestWidth
            << " px wide, the field " << r.getWidth() << " px";
        EXPECT_GT (seen.size(), 1u) << "tag " << field->getTag();
    }
}

// Tab from nothing visits the views that take focus in drawing order: the shape menus and sync
// buttons of the group shown, the buttons of the panel, then the skip pattern field; the note
// menu of a synced time joins where its template shows.
TEST (EditorPanel, TabVisitsTheViewsThatTakeFocusInDrawingOrder)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        std::vector<VSTGUI::int32> tags;
    } cases[] = {
        {"defaults", {}, {8, 9, 20, 21, 0, 0, 6, 3, 5, 4, 1, 22, 24, 25, 23, 26, 27, 19}},
        {"attack and hold open synced",
         {{"Sync Attack", "Yes"}, {"Sync Hold Open", "Yes"}},
         {8, 9, 20, 21, 36, 38, 0, 0, 6, 3, 5, 4, 1, 22, 24, 25, 23, 26, 27, 19}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Panel p (1., c.settings);
        ASSERT_TRUE (p.ok());
        auto* frame = p.editor->frame();
        for (bool shift : {false, true})
        {
            std::vector<VSTGUI::int32> visited;
            VSTGUI::VstKeyCode tab;
            tab.virt = VSTGUI::VKEY_TAB;
            tab.modifier = shift ? VSTGUI::MODIFIER_SHIFT : 0;
            while (frame->platformOnKeyDown (tab) && visited.size() < 100)
            {
                auto* control = dynamic_cast<VSTGUI::CControl*> (frame->getFocusView());
                visited.push_back (control ? control->getTag() : -1);
            }
            auto expected = c.tags;
            if (shift)
                std::reverse (expected.begin(), expected.end());
            EXPECT_EQ (visited, expected) << (shift ? "Shift-Tab" : "Tab");
            EXPECT_EQ (frame->getFocusView(), nullptr);
        }
        EXPECT_TRUE (p.plug->handler().edits().empty()); // moving the focus edits nothing
    }
}

// Renders for a person to look at: the Range field while "-42" is typed into it and after
// Return, and an open shape menu with the row under the pointer lit.
TEST (EditorPanel, TypingIntoAFieldAndHoveringAnOpenMenu)
{
    Panel p (1., {});
    ASSERT_TRUE (p.ok());
    auto* frame = p.editor->frame();
    p.off().click (VSTGUI::CPoint (685, 350));
    p.off().click (VSTGUI::CPoint (685, 350), VSTGUI::kLButton | VSTGUI::kDoubleClick);
    for (char c : std::string ("-42"))
    {
        VSTGUI::VstKeyCode k;
        k.character = c;
        EXPECT_TRUE (frame->platformOnKeyDown (k));
    }
    p.render ("panel_field_typing");
    // The open field is a light box with the typed text.
    EXPECT_EQ (p.off().getPixel (659, 345), 0xfff5f5f5u);
    EXPECT_TRUE (p.plug->handler().edits().empty());
    VSTGUI::VstKeyCode enter;
    enter.virt = VSTGUI::VKEY_RETURN;
    EXPECT_TRUE (frame->platformOnKeyDown (enter));
    p.off().advance (50);
    p.render ("panel_field_typed");
    Steinberg::Vst::String128 text{};
    p.controller()->getParamStringByValue (15, p.controller()->getParamNormalized (15), text);
    EXPECT_EQ (VSTGUI::VST3ParameterHost::toUtf8 (text, 128), "-42.0");

    // The attack shape menu (65 by 20 at 495, 202) opens its list below it, 18 pixels a row.
    p.off().click (VSTGUI::CPoint (527, 212));
    auto menus = p.controls (kAttackShape);
    ASSERT_FALSE (menus.empty());
    ASSERT_TRUE (std::any_of (menus.begin(), menus.end(),
                              [] (auto* m)
                              { return static_cast<VSTGUI::COptionMenu*> (m)->isPopupOpen(); }));
    const auto rowY = [] (int row) { return 222 + 18 * row + 9; };
    p.off().hover (VSTGUI::CPoint (540, rowY (2)));
    p.render ("panel_menu_hover");
    EXPECT_EQ (p.off().getPixel (498, rowY (2)), 0xff466eb4u); // the lit row
    EXPECT_NE (p.off().getPixel (498, rowY (1)), 0xff466eb4u);
    EXPECT_NE (p.off().getPixel (498, rowY (3)), 0xff466eb4u);
}

} // namespace
