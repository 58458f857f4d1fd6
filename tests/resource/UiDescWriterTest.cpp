// The generated editor.uidesc: sections, control tags and bitmaps; every template and view
// against the layout rows the generator wrote it from, with a few pinned by value; the switches,
// shared attributes, meters, tooltips and references.
#include "EditorLayout.h"
#include "UiDescTree.h"
#include "ViewKinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// A view paired with the template it sits in and its class, which is its key in "children". The
// node points into the suite's static tree.
struct ViewRef
{
    std::string templ;
    std::string cls;
    const UiNode* node;
};

// Parses the description file once per suite into the static root. Each test's SetUp then fails
// when that parse failed, and otherwise locates the top object that all section lookups go
// through.
class UiDescription : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        std::string error;
        // Reads the file at the path named by KLARVINE_UIDESC and keeps the outcome for every
        // test's SetUp to report.
        parsed = parseUiDescription (readFile (KLARVINE_UIDESC), root, error);
        parseError = error;
    }

protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so desc is never used
        // while still null.
        ASSERT_TRUE (parsed) << KLARVINE_UIDESC << ": " << parseError;
        desc = root.find ("vstgui-ui-description");
        ASSERT_NE (desc, nullptr);
    }

    // Records a failure for a missing section. It then returns a shared empty node, so callers
    // iterate over nothing instead of dereferencing null.
    const UiNode& section (const char* name) const
    {
        const UiNode* s = desc->find (name);
        EXPECT_NE (s, nullptr) << name;
        static const UiNode empty;
        return s ? *s : empty;
    }

    // The (class, node) pairs of a template's "children" object in file order. The result is empty
    // when the template or its children are missing.
    std::vector<std::pair<std::string, const UiNode*>> children (const std::string& templ) const
    {
        std::vector<std::pair<std::string, const UiNode*>> out;
        const UiNode* t = section ("templates").find (templ);
        const UiNode* c = t ? t->find ("children") : nullptr;
        if (c)
            for (const auto& [cls, node] : c->members)
                out.emplace_back (cls, &node);
        return out;
    }

    // Every child of every template, with templates in file order and children in their order
    // within each template. Tests that compare against ordered tables rely on this.
    std::vector<ViewRef> allViews() const
    {
        std::vector<ViewRef> out;
        for (const auto& [name, t] : section ("templates").members)
            for (const auto& [cls, node] : children (name))
                out.push_back ({name, cls, node});
        return out;
    }

    // Shared by all tests of the suite and filled once by SetUpTestSuite.
    static inline UiNode root;
    static inline bool parsed = false;
    static inline std::string parseError;
    const UiNode* desc = nullptr;
};

// The "x, y" text used by origin and size attributes: (810, 480) gives "810, 480".
std::string pairText (int a, int b)
{
    return std::to_string (a) + ", " + std::to_string (b);
}

// Keeps empty pieces: "a,,b" gives "a", "", "b", and an empty string gives one empty piece.
std::vector<std::string> splitList (const std::string& s)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = s.find (',', start);
        // When no comma is left, comma - start is huge and substr takes the rest of the string.
        out.push_back (s.substr (start, comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

TEST_F (UiDescription, HasTheFourSectionsOfVersionOne)
{
    // The tree's root holds only the description object.
    EXPECT_EQ (root.members.size(), 1u);
    EXPECT_EQ (section ("version").text, "1");
    for (const char* name : {"bitmaps", "control-tags", "templates"})
        EXPECT_TRUE (section (name).object) << name;
}

// clang-format off
struct TagCase { const char* key; int tag; };
// The expected tag number of each named control tag. The test accepts no key outside this table
// and the 576 generated meter keys.
constexpr TagCase kNamedTags[] = {
    {"AB", 0}, {"Bypass", 1}, {"MonitorTrigger", 3}, {"SuppressClicks", 4}, {"LinkChannels", 5},
    {"Duck", 6}, {"AttackShape", 8}, {"ReleaseShape", 9}, {"OutputGain", 11}, {"TriggerLevel", 12},
    {"AttackThresh", 13}, {"ReleaseThresh", 14}, {"Range", 15}, {"Lo-CutFreq", 16},
    {"Hi-CutFreq", 17}, {"BeatSkip", 18}, {"SkipPattern", 19}, {"SyncAttack", 20},
    {"SyncRelease", 21}, {"SyncHoldOpen", 22}, {"SyncHoldClosed", 23}, {"SyncDelayAtt", 24},
    {"SyncForceRel", 25}, {"SyncLookahead", 26}, {"SyncScroll", 27}, {"AttackTime", 28},
    {"ReleaseTime", 29}, {"HoldOpenTime", 30}, {"HoldClosedTime", 31}, {"DelayAttTime", 32},
    {"ForceRelTime", 33}, {"LookaheadTime", 34}, {"ScrollTime", 35}, {"AttackNotesMenu", 36},
    {"ReleaseNotesMenu", 37}, {"HoldOpenNotesMenu", 38}, {"HoldClosedNotesMenu", 39},
    {"DelayAttNotesMenu", 40}, {"ForceRelNotesMenu", 41}, {"LookaheadNotesMenu", 42},
    {"ScrollNotesMenu", 43}, {"AttackNotes", 44}, {"ReleaseNotes", 45}, {"HoldOpenNotes", 46},
    {"HoldClosedNotes", 47}, {"DelayAttNotes", 48}, {"ForceRelNotes", 49}, {"LookaheadNotes", 50},
    {"ScrollNotes", 51}, {"NextPattern", 57}, {"PreviousPattern", 58}, {"Undo", 59}, {"Redo", 60},
    {"Paste", 61}, {"ThresholdsLocked", 62}, {"SideChainStatus", 63}, {"TimeBar", 64},
    {"MaxGate", 65}, {"MinGate", 66}, {"MaxInput", 67}, {"MinInput", 68}, {"MaxOutput", 69},
    {"MinOutput", 70},
};
// clang-format on

TEST_F (UiDescription, ControlTagsNameEveryParameterSortedByKey)
{
    const UiNode& tags = section ("control-tags");
    // 639 is the 63 named tags plus 288 "~Max" and 288 "~Min" meter keys.
    ASSERT_EQ (tags.members.size(), 639u);
    std::set<std::string> tagValues;
    for (std::size_t i = 0; i < tags.members.size(); ++i)
    {
        if (i > 0)
        {
            // Strictly increasing keys mean the section is sorted and repeats no key. std::string
            // compares by character code, so the "~" meter keys sort after the named ones.
            EXPECT_LT (tags.members[i - 1].first, tags.members[i].first) << "not sorted at " << i;
        }
        // No two keys may share a tag number.
        EXPECT_TRUE (tagValues.insert (tags.members[i].second.text).second)
            << "tag used twice: " << tags.members[i].second.text;
    }
    std::map<std::string, std::string> expected;
    for (const auto& t : kNamedTags)
        expected[t.key] = std::to_string (t.tag);
    for (int c = 0; c < 288; ++c)
    {
        char key[16];
        // The %03d pads the column: column 7 gives "~Max007Vu" with tag 1007 and "~Min007Vu" with
        // tag 2007.
        std::snprintf (key, sizeof key, "~Max%03dVu", c);
        expected[key] = std::to_string (1000 + c);
        std::snprintf (key, sizeof key, "~Min%03dVu", c);
        expected[key] = std::to_string (2000 + c);
    }
    for (const auto& [key, tag] : tags.members)
    {
        // With 639 unique keys, all found in a map of 639 keys, the section holds exactly the
        // expected keys. The count check before the lookup keeps expected[key] from inserting.
        ASSERT_TRUE (expected.count (key)) << "unexpected control tag " << key;
        EXPECT_EQ (tag.text, expected[key]) << key;
    }
}

// clang-format off
struct BitmapCase { const char* name; const char* file; };
// The bitmap's name in the description and the file stem its path uses. Most are equal; a few
// differ, such as time_bar, which points at white_1x265.
constexpr BitmapCase kBitmaps[] = {
    {"background", "background"}, {"splash", "splash"}, {"scope_back", "scope_back"},
    {"knob1", "knob1_thin"}, {"knob2", "knob2_thin"}, {"A", "A"}, {"B", "B"}, {"S", "S"},
    {"undo", "undo"}, {"redo", "redo"}, {"prev", "prev"}, {"next", "next"},
    {"copyToA", "copyToA"}, {"copyToB", "copyToB"}, {"duck", "duck"}, {"bypass", "bypass"},
    {"monitor", "monitor"}, {"link", "link"}, {"suppress_clicking", "suppress_clicking"},
    {"not_active_active", "not_active_active"}, {"about", "about"}, {"envelope", "envelope"},
    {"bg_notes", "bg_notes"}, {"msec", "msec"}, {"sec", "sec"}, {"slider_gain", "slider_gain"},
    {"slider_notes", "slider_notes"}, {"slider_notes_special", "slider_notes_special"},
    {"slider_range", "slider_range"}, {"slider_threshold_left", "slider_threshold_left"},
    {"slider_notes_handle", "slider_notes_handle"}, {"slider_special_handle", "slider_special_handle"},
    {"slider_handle", "slider_handle"}, {"slider_handle_left", "slider_handle_left"},
    {"time_bar", "white_1x265"}, {"range_bar", "hbar_wide"}, {"hyst_bar", "hdotted_wide"},
    {"vu_scope_min", "vu_scope_min"}, {"vu_scope_max", "vu_scope_max"}, {"vu_gate", "vu_blue"},
    {"vu_gate_back", "vu_black"}, {"vu_h_black", "vu_h_black"}, {"vu_h_blue", "vu_h_blue"},
    {"vu_h_gray", "vu_h_gray"}, {"duck_label_1", "duck_label_1"}, {"duck_label_2", "duck_label_2"},
    {"duck_label_3", "duck_label_3"}, {"duck_label_4", "duck_label_4"},
    {"duck_label_5", "duck_label_5"}, {"att_linear_db", "att_linear_db"},
    {"att_ez_lo_hi", "att_ez_lo_hi"}, {"att_ez_hi", "att_ez_hi"}, {"att_ez_lo", "att_ez_lo"},
    {"rel_linear_db", "rel_linear_db"}, {"rel_ez_lo_hi", "rel_ez_lo_hi"}, {"rel_ez_hi", "rel_ez_hi"},
    {"rel_ez_lo", "rel_ez_lo"},
};
// clang-format on

TEST_F (UiDescription, EveryBitmapHasA1xAndA2xEntry)
{
    static_assert (std::size (kBitmaps) == 57);
    const UiNode& bitmaps = section ("bitmaps");
    // 114 is two entries for each of the 57 bitmaps, so there are no entries beyond these pairs.
    EXPECT_EQ (bitmaps.members.size(), 114u);
    for (const auto& b : kBitmaps)
    {
        const UiNode* one = bitmaps.find (b.name);
        const UiNode* two = bitmaps.find (std::string (b.name) + "#2x");
        ASSERT_TRUE (one && two) << b.name;
        // A 1x entry has no scale-factor; the "#2x" entry points at the _2x file and gives
        // scale-factor "2".
        EXPECT_EQ (one->find ("path")->text, std::string (b.file) + ".png");
        EXPECT_EQ (one->find ("scale-factor"), nullptr) << b.name;
        EXPECT_EQ (two->find ("path")->text, std::string (b.file) + "_2x.png");
        ASSERT_NE (two->find ("scale-factor"), nullptr) << b.name;
        EXPECT_EQ (two->find ("scale-factor")->text, "2");
    }
}

// Every template in the layout's order, each a transparent container of its row's size and
// background; a few pinned by value.
TEST_F (UiDescription, TheThirtyNineTemplatesAreTransparentContainersOfTheirRows)
{
    // The description's templates must appear in the same order as the layout rows, since they are
    // paired by index.
    const auto table = Resource::templateTable();
    const UiNode& templates = section ("templates");
    ASSERT_EQ (templates.members.size(), table.size());
    EXPECT_EQ (table.size(), 39u);
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const Resource::TemplateRow& t = table[i];
        const auto& [name, node] = templates.members[i];
        SCOPED_TRACE (t.name);
        EXPECT_EQ (name, t.name);
        EXPECT_EQ (node.attr ("class"), "CViewContainer");
        EXPECT_EQ (node.attr ("origin"), "0, 0");
        EXPECT_EQ (node.attr ("size"), pairText (t.size.x, t.size.y));
        EXPECT_EQ (node.attr ("background-color"), "~ TransparentCColor");
        // A row without a background expects "", which attr also returns when the attribute is
        // absent.
        EXPECT_EQ (node.attr ("bitmap"), t.background ? t.background : "");
        EXPECT_EQ (node.attr ("mouse-enabled"), t.mouse ? "true" : "false");
    }

    // clang-format off
    struct TemplateCase { const char* name; int w, h; const char* background; };
    // Values written out here rather than taken from the rows, so a wrong row fails as well as a
    // wrong writer.
    constexpr TemplateCase kPinned[] = {
        {"view", 810, 480, "background"}, {"dummy", 0, 0, nullptr},
        {"duck_labels_1", 70, 16, "duck_label_1"}, {"duck_controls", 160, 200, "duck_label_5"},
        {"att_ez_lo", 60, 45, "att_ez_lo"}, {"note_scroll", 60, 60, nullptr},
    };
    // clang-format on
    for (const auto& t : kPinned)
    {
        const UiNode* node = templates.find (t.name);
        ASSERT_NE (node, nullptr) << t.name;
        EXPECT_EQ (node->attr ("size"), pairText (t.w, t.h)) << t.name;
        EXPECT_EQ (node->attr ("bitmap"), t.background ? t.background : "") << t.name;
    }
    const UiNode* view = templates.find ("view");
    EXPECT_EQ (view->attr ("minSize"), "810, 480");
    EXPECT_EQ (view->attr ("maxSize"), "810, 480");
    // The root template has 60 children; child 59 is the last one pinned below.
    EXPECT_EQ (children ("view").size(), 60u);
    // Neither scope column template takes the mouse.
    EXPECT_EQ (templates.find ("scope1")->attr ("mouse-enabled"), "false");
    EXPECT_EQ (templates.find ("scope2")->attr ("mouse-enabled"), "false");
}

// One view: its class, what it is bound to (control tag; for a switch the control it follows;
// for a container its template), its place and its bitmaps.
struct ViewCase
{
    // The class name, which is both the child's key and its "class" attribute.
    const char* cls;
    // Compared with the attribute that bindingAttribute chooses for the class; nullptr expects "".
    const char* binding;
    int x, y, w, h;
    const char* bitmap;
    // Checked only for classes for which bitmap2Attribute names an attribute.
    const char* bitmap2; // handle, off or splash bitmap
    // The expected wheel-inc-value text; nullptr expects it absent or empty.
    const char* wheel;
};

// The attribute holding a class's second bitmap; "" for classes with none, whose bitmap2 is then
// not checked.
std::string bitmap2Attribute (const std::string& cls)
{
    if (cls == "CSlider" || cls == "CustomHSlider")
        return "handle-bitmap";
    if (cls == "CVuMeter")
        return "off-bitmap";
    if (cls == "CAnimationSplashScreen")
        return "splash-bitmap";
    return "";
}

// A switch names its control under template-switch-control, a container its template under
// template, and every other class uses control-tag.
std::string bindingAttribute (const std::string& cls)
{
    if (cls == "UIViewSwitchContainer")
        return "template-switch-control";
    if (cls == "CViewContainer")
        return "template";
    return "control-tag";
}

// Compares one view with its expected values. Since attr gives "" for an absent attribute, a
// nullptr field expects the attribute absent or empty. The hasAttr checks catch a binding
// attribute that the view's class should not have.
void expectView (const std::string& cls, const UiNode& node, const ViewCase& want)
{
    EXPECT_EQ (cls, want.cls);
    EXPECT_EQ (node.attr ("class"), want.cls);
    EXPECT_EQ (node.attr (bindingAttribute (cls)), want.binding ? want.binding : "");
    if (cls != "UIViewSwitchContainer")
    {
        EXPECT_FALSE (node.hasAttr ("template-switch-control"));
    }
    // Switches and containers must carry no control-tag as well.
    if (bindingAttribute (cls) != "control-tag")
    {
        EXPECT_FALSE (node.hasAttr ("control-tag"));
    }
    EXPECT_EQ (node.attr ("origin"), pairText (want.x, want.y));
    EXPECT_EQ (node.attr ("size"), pairText (want.w, want.h));
    EXPECT_EQ (node.attr ("bitmap"), want.bitmap ? want.bitmap : "");
    const std::string second = bitmap2Attribute (cls);
    if (!second.empty())
    {
        EXPECT_EQ (node.attr (second), want.bitmap2 ? want.bitmap2 : "");
    }
    EXPECT_EQ (node.attr ("wheel-inc-value"), want.wheel ? want.wheel : "");
}

// Every view of the templates but the scope's column sets (tested on their own below), in the
// layout's drawing order, as its row gives it.
TEST_F (UiDescription, EveryViewHasItsRowsClassBindingPlaceBitmapsWheelStepAndTooltip)
{
    std::size_t walked = 0;
    for (const auto& t : Resource::templateTable())
    {
        // Templates with columns are the scope column sets, which have their own test.
        if (t.columns > 0)
            continue;
        const auto views = children (t.name);
        // The counts must match, or pairing views with rows by index would compare the wrong
        // views.
        ASSERT_EQ (views.size(), t.children.size()) << t.name;
        for (std::size_t i = 0; i < views.size(); ++i)
        {
            const Resource::ViewRow& row = t.children[i];
            const auto& [cls, node] = views[i];
            SCOPED_TRACE (std::string (t.name) + " child " + std::to_string (i + 1) + " " + cls);
            // A container is bound to the template its row names; every other view is bound to its
            // row's tag, which for a switch is the control it follows.
            const ViewCase want{Resource::viewKind (row.kind).className,
                                row.kind == Resource::ViewKind::kContainer ? row.templates
                                                                           : row.tag,
                                row.origin.x,
                                row.origin.y,
                                row.size.x,
                                row.size.y,
                                row.bitmap,
                                row.bitmap2,
                                row.wheel};
            expectView (cls, *node, want);
            EXPECT_EQ (node->hasAttr ("tooltip"), row.tooltip != nullptr);
            EXPECT_EQ (node->attr ("tooltip"), row.tooltip ? row.tooltip : "");
            ++walked;
        }
    }
    // 122 equals the sum of the class counts that the next test expects outside the scope
    // templates.
    EXPECT_EQ (walked, 122u);
}

// A view of each class by value, and how many views each class has.
TEST_F (UiDescription, PinnedViewsAndTheNumberOfViewsOfEachClass)
{
    // One child picked by its template and its zero-based index among that template's children.
    struct PinnedView
    {
        const char* templ;
        std::size_t index;
        ViewCase view;
    };
    // clang-format off
    const PinnedView kPinned[] = {
        {"view",            0, {"UIViewSwitchContainer", "Duck",            570, 245,  70,  16, nullptr, nullptr, nullptr}},
        {"view",           12, {"CustomHSlider",         "OutputGain",      110,  38, 100,  20, "slider_gain", "slider_notes_handle", "0.0075"}},
        {"view",           14, {"CAnimKnob",             "Lo-CutFreq",      175, 410,  60,  60, "knob1", nullptr, "0.02"}},
        {"view",           17, {"CTextEdit",             "OutputGain",      225,  38,  40,  20, "bg_notes", nullptr, nullptr}},
        {"view",           28, {"CSlider",               "Range",           655,  58,  50, 281, "slider_range", "slider_handle", "0.016667"}},
        {"view",           32, {"CMovieBitmap",          "SideChainStatus", 100, 340,  90,  20, "not_active_active", nullptr, nullptr}},
        {"view",           37, {"CVuMeter",              "MinGate",         745,  65,  15, 265, "vu_gate", "vu_gate_back", nullptr}},
        {"view",           55, {"CViewContainer",        "scope2",           22,  65, 288, 265, nullptr, nullptr, nullptr}},
        {"view",           58, {"CAnimationSplashScreen", nullptr,          240,   5,  80,  20, "about", "splash", nullptr}},
        {"view",           59, {"COnOffButton",          "ThresholdsLocked",  0,   0,   0,   0, nullptr, nullptr, nullptr}},
        {"copyToA",         0, {"CKickButton",           "Paste",             0,   0,  20,  20, "copyToA", nullptr, nullptr}},
        {"time_scroll",     0, {"CView",                 nullptr,            20,  30,  22,  22, "sec", nullptr, nullptr}},
        {"note_delay_att",  0, {"COptionMenu",           "DelayAttNotesMenu", 10,   5,  40,  20, "bg_notes", nullptr, nullptr}},
    };
    // clang-format on
    for (const auto& p : kPinned)
    {
        // Child indices count in file order, as children returns them.
        const auto views = children (p.templ);
        ASSERT_LT (p.index, views.size()) << p.templ;
        const auto& [cls, node] = views[p.index];
        SCOPED_TRACE (std::string (p.templ) + " child " + std::to_string (p.index + 1));
        expectView (cls, *node, p.view);
    }

    // clang-format off
    const std::map<std::string, int> kCounts = {
        {"UIViewSwitchContainer", 21}, {"CViewContainer", 3}, {"CView", 10},
        {"CustomHSlider", 9},          {"CSlider", 6},        {"CAnimKnob", 12},
        {"CTextEdit", 17},             {"COptionMenu", 12},   {"COnOffButton", 18},
        {"CKickButton", 6},            {"CVuMeter", 6},       {"CMovieBitmap", 1},
        {"CAnimationSplashScreen", 1},
    };
    // clang-format on
    std::map<std::string, int> counts;
    // Skipping the scope templates leaves their 576 column meters out, so the counts total 122.
    for (const auto& v : allViews())
        if (v.templ != "scope1" && v.templ != "scope2")
            ++counts[v.cls];
    // Map equality also fails on a class missing from kCounts or absent from the file.
    EXPECT_EQ (counts, kCounts);
}

// Each scope template holds 288 one-pixel meters. Column c sits at x = c and is bound to its
// history tag.
TEST_F (UiDescription, ScopeColumnsAreBoundToTheHistoryTagsOnePixelApart)
{
    for (const auto& [templ, prefix, bitmap] : {std::tuple{"scope1", "~Max", "vu_scope_max"},
                                                std::tuple{"scope2", "~Min", "vu_scope_min"}})
    {
        const auto views = children (templ);
        ASSERT_EQ (views.size(), 288u) << templ;
        for (int c = 0; c < 288; ++c)
        {
            const auto& [cls, node] = views[static_cast<std::size_t> (c)];
            char tag[16];
            // For scope2 column 42 this gives "~Min042Vu" and origin "42, 0".
            std::snprintf (tag, sizeof tag, "%s%03dVu", prefix, c);
            SCOPED_TRACE (std::string (templ) + " column " + std::to_string (c));
            EXPECT_EQ (cls, "CVuMeter");
            EXPECT_EQ (node->attr ("control-tag"), tag);
            EXPECT_EQ (node->attr ("origin"), pairText (c, 0));
            EXPECT_EQ (node->attr ("size"), "1, 265");
            EXPECT_EQ (node->attr ("bitmap"), bitmap);
            EXPECT_FALSE (node->hasAttr ("off-bitmap"));
            EXPECT_EQ (node->attr ("orientation"), "vertical");
            EXPECT_EQ (node->attr ("num-led"), "531");
            EXPECT_EQ (node->attr ("decrease-step-value"), "1");
            EXPECT_FALSE (node->hasAttr ("tooltip"));
        }
    }
}

// clang-format off
struct SwitchCase { const char* where; const char* templates; const char* control; int fadeMs; };
// The expected switches in the order allViews yields them: templates in file order, then children
// in order. For each, the view's template, the template-names list, the followed control and the
// fade time in milliseconds.
constexpr SwitchCase kSwitches[] = {
    {"view",          "duck_labels_empty,duck_labels_1",        "Duck",             50},
    {"view",          "duck_labels_empty,duck_labels_2",        "Duck",             50},
    {"view",          "copyToB,copyToA",                        "AB",               50},
    {"view",          "duck_labels_empty,duck_labels_4",        "Duck",             50},
    {"view",          "duck_labels_empty,duck_labels_3",        "Duck",             50},
    {"view",          "reg_controls,duck_controls",             "Duck",             50},
    {"view",          "time_hold_open,note_hold_open",          "SyncHoldOpen",    120},
    {"view",          "time_hold_closed,note_hold_closed",      "SyncHoldClosed",  120},
    {"view",          "time_delay_att,note_delay_att",          "SyncDelayAtt",    120},
    {"view",          "time_force_release,note_force_release",  "SyncForceRel",    120},
    {"view",          "time_lookahead,note_lookahead",          "SyncLookahead",   120},
    {"view",          "time_scroll,note_scroll",                "SyncScroll",      120},
    {"view",          "scope_thresh_rel,dummy",                 "ThresholdsLocked", 10},
    {"reg_controls",  "att_linear_db,att_ez_lo_hi,att_ez_hi,att_ez_lo", "AttackShape",  50},
    {"reg_controls",  "rel_linear_db,rel_ez_lo_hi,rel_ez_hi,rel_ez_lo", "ReleaseShape", 50},
    {"reg_controls",  "time_att,note_att",                      "SyncAttack",      120},
    {"reg_controls",  "time_rel,note_rel",                      "SyncRelease",     120},
    {"duck_controls", "att_linear_db,att_ez_lo_hi,att_ez_hi,att_ez_lo", "AttackShape",  50},
    {"duck_controls", "rel_linear_db,rel_ez_lo_hi,rel_ez_hi,rel_ez_lo", "ReleaseShape", 50},
    {"duck_controls", "time_rel,note_rel",                      "SyncRelease",     120},
    {"duck_controls", "time_att,note_att",                      "SyncAttack",      120},
};
// clang-format on

TEST_F (UiDescription, SwitchContainersFadeBetweenTheirTemplates)
{
    std::vector<ViewRef> switches;
    for (const auto& v : allViews())
        if (v.cls == "UIViewSwitchContainer")
            switches.push_back (v);
    // Switches are paired with table rows by index, so both count and order must match.
    ASSERT_EQ (switches.size(), std::size (kSwitches));
    const UiNode& templates = section ("templates");
    for (std::size_t i = 0; i < switches.size(); ++i)
    {
        const SwitchCase& want = kSwitches[i];
        const UiNode& node = *switches[i].node;
        SCOPED_TRACE ("switch " + std::to_string (i + 1) + " in " + switches[i].templ);
        EXPECT_EQ (switches[i].templ, want.where);
        EXPECT_EQ (node.attr ("template-names"), want.templates);
        EXPECT_EQ (node.attr ("template-switch-control"), want.control);
        EXPECT_EQ (node.attr ("animation-time"), std::to_string (want.fadeMs));
        EXPECT_EQ (node.attr ("animation-style"), "fade");
        EXPECT_EQ (node.attr ("animation-timing-function"), "linear");
        // Every name in the list must be a template of the description.
        for (const auto& name : splitList (want.templates))
            EXPECT_NE (templates.find (name), nullptr) << name;
    }
}

// The three knobs that sweep 270 degrees from 135 instead of 300 degrees from 120.
bool isFilterKnob (const std::string& tag)
{
    return tag == "Lo-CutFreq" || tag == "TriggerLevel" || tag == "Hi-CutFreq";
}

// The failure message names the template, class and tag, since many views share a class.
void expectAttrs (const ViewRef& v,
                  std::initializer_list<std::pair<const char*, const char*>> attrs)
{
    for (const auto& [name, value] : attrs)
        EXPECT_EQ (v.node->attr (name), value)
            << v.templ << " " << v.cls << " " << v.node->attr ("control-tag") << ": " << name;
}

TEST_F (UiDescription, ViewsOfOneClassShareTheirAttributes)
{
    int customSliders = 0;
    for (const auto& v : allViews())
    {
        const std::string tag = v.node->attr ("control-tag");
        // Every view, whatever its class, has opacity "1".
        EXPECT_EQ (v.node->attr ("opacity"), "1");
        // A text edit's transparency depends on its tag and is checked below.
        if (v.cls != "CTextEdit")
            expectAttrs (v, {{"transparent", "false"}});
        if (v.cls == "COnOffButton")
            expectAttrs (v, {{"wants-focus", "true"}});
        else if (v.cls == "CKickButton")
            expectAttrs (v, {{"size", "20, 20"},
                             {"sub-pixmaps", "0"},
                             {"height-of-one-image", "20"},
                             {"wants-focus", "false"}});
        else if (v.cls == "CAnimKnob")
        {
            expectAttrs (v, {{"size", "60, 60"},
                             {"sub-pixmaps", "136"},
                             {"height-of-one-image", "60"},
                             {"knob-range", "200"},
                             {"value-inset", "0"},
                             {"inverse-bitmap", "false"},
                             {"zoom-factor", "1"},
                             {"wants-focus", "false"}});
            // Filter knobs run from 135 to 405 degrees; the other knobs run from 120 to 420.
            if (isFilterKnob (tag))
                expectAttrs (v, {{"angle-start", "135"}, {"angle-range", "270"}});
            else
                expectAttrs (v, {{"angle-start", "120"}, {"angle-range", "300"}});
        }
        else if (v.cls == "CTextEdit")
        {
            expectAttrs (v, {{"font", "~ NormalFont"},
                             {"text-alignment", "center"},
                             {"back-color", "~ BlackCColor"},
                             {"text-shadow-offset", "1, 1"},
                             {"value-precision", "2"}});
            // The OutputGain and SkipPattern edits have their own look; every other text edit is a
            // round-rect box with no bitmap.
            if (tag == "OutputGain")
                expectAttrs (v, {{"bitmap", "bg_notes"},
                                 {"style-round-rect", "false"},
                                 {"frame-width", "0"},
                                 {"font-color", "#f0f0f0"},
                                 {"transparent", "true"},
                                 {"style-doubleclick", "true"},
                                 {"wants-focus", "false"}});
            else if (tag == "SkipPattern")
                expectAttrs (v, {{"bitmap", "bg_notes"},
                                 {"style-round-rect", "false"},
                                 {"frame-width", "1"},
                                 {"font-color", "~ WhiteCColor"},
                                 {"transparent", "false"},
                                 {"style-doubleclick", "false"},
                                 {"wants-focus", "true"}});
            else
                expectAttrs (v, {{"bitmap", ""},
                                 {"style-round-rect", "true"},
                                 {"round-rect-radius", "6"},
                                 {"frame-width", "1"},
                                 {"font-color", "#f0f0f0"},
                                 {"transparent", "true"},
                                 {"style-doubleclick", "true"},
                                 {"wants-focus", "false"}});
        }
        else if (v.cls == "COptionMenu")
        {
            expectAttrs (v, {{"font", "~ NormalFont"},
                             {"font-color", "#f0f0f0"},
                             {"text-alignment", "center"},
                             {"menu-popup-style", "true"},
                             {"menu-check-style", "true"},
                             {"back-color", "~ TransparentCColor"},
                             {"wants-focus", "true"}});
            // The two envelope-shape menus draw the envelope bitmap without a frame; the note
            // menus use bg_notes framed.
            if (tag == "AttackShape" || tag == "ReleaseShape")
                expectAttrs (v, {{"bitmap", "envelope"},
                                 {"style-no-frame", "true"},
                                 {"style-round-rect", "false"}});
            else
                expectAttrs (v, {{"bitmap", "bg_notes"},
                                 {"style-no-frame", "false"},
                                 {"frame-width", "1"},
                                 {"style-round-rect", "true"}});
        }
        else if (v.cls == "CSlider" || v.cls == "CustomHSlider")
        {
            expectAttrs (v, {{"mode", "use global"},
                             {"reverse-orientation", "false"},
                             {"draw-frame", "false"},
                             {"draw-value", "false"},
                             {"bitmap-offset", "0, 0"},
                             {"handle-offset", "0, 0"},
                             {"zoom-factor", "1"}});
            // Horizontal custom sliders are bound to OutputGain or to a tag ending in "Notes".
            // Vertical CSliders other than the one bound to TimeBar also take wheel steps of
            // 0.016667.
            if (v.cls == "CustomHSlider")
            {
                ++customSliders;
                expectAttrs (v, {{"orientation", "horizontal"}});
                EXPECT_TRUE (tag == "OutputGain" || tag.ends_with ("Notes")) << tag;
            }
            else if (tag != "TimeBar")
                expectAttrs (v, {{"orientation", "vertical"}, {"wheel-inc-value", "0.016667"}});
        }
        else if (v.cls == "CVuMeter")
            expectAttrs (v, {{"decrease-step-value", "1"}});
        else if (v.cls == "CMovieBitmap")
            expectAttrs (
                v, {{"sub-pixmaps", "2"}, {"height-of-one-image", "20"}, {"wants-focus", "false"}});
        else if (v.cls == "CAnimationSplashScreen")
            expectAttrs (v, {{"splash-origin", "0, 0"},
                             {"splash-size", "810, 480"},
                             {"animation-index", "0"},
                             {"animation-time", "500"},
                             {"min-value", "0"},
                             {"max-value", "1"},
                             {"default-value", "0.5"}});
    }
    // Matches the CustomHSlider count in the class totals.
    EXPECT_EQ (customSliders, 9);
}

TEST_F (UiDescription, MetersReadTheirOrientationAndLedCount)
{
    // Only the root template's meters are checked; the scope column meters have their own test.
    for (const auto& [cls, node] : children ("view"))
    {
        if (cls != "CVuMeter")
            continue;
        // The MinGate and MaxGate meters stand upright with 531 LEDs; the input and output meters
        // lie flat with 201.
        const bool gate = node->attr ("control-tag").ends_with ("Gate");
        EXPECT_EQ (node->attr ("orientation"), gate ? "vertical" : "horizontal");
        EXPECT_EQ (node->attr ("num-led"), gate ? "531" : "201");
        EXPECT_EQ (node->attr ("wants-focus"), "false");
    }
}

// Tooltips by control tag; a class or template narrows a row where one tag has two texts.
struct TooltipCase
{
    // Control tag the row applies to.
    const char* tag;
    const char* cls;   // nullptr: any
    const char* templ; // nullptr: any
    // With a nullptr text the view must carry no tooltip at all.
    const char* text;  // nullptr: no tooltip
};

// clang-format off
const TooltipCase kTooltips[] = {
    {"OutputGain", nullptr, nullptr, "Adjusts the output level."},
    {"BeatSkip", nullptr, nullptr, "Sets the probability of the gates not opening. In\nduck mode, sets the probability of the gates not\nclosing. The same \"Skip Pattern\" is repeated on\neach bar."},
    {"Lo-CutFreq", nullptr, nullptr, "Sets the cutoff frequency for removing\nbass from the trigger signal. This will\nnot be applied to the gated signal."},
    {"TriggerLevel", "CAnimKnob", nullptr, "Adjusts the gain of the trigger signal. Note:\nThis does not adjust the gain of the output."},
    {"TriggerLevel", "CTextEdit", nullptr, "Sets the gain of the trigger signal. Note:\nThis does not adjust the gain of the output."},
    {"Hi-CutFreq", nullptr, nullptr, "Sets the cutoff frequency for\nremoving treble from the trigger\nsignal. This will not be applied\nto the gated signal."},
    {"Range", nullptr, nullptr, "Sets the amount of gain that\nthe gates apply to the sound."},
    {"ReleaseThresh", "CSlider", "view", "Sets the signal level at which\nthe gates close. In duck mode, \nsets the signal level at which\nthe gates open."},
    {"ReleaseThresh", nullptr, nullptr, "Sets the signal level at which the\ngates close. In duck mode, sets the\nsignal level at which the gates open."},
    {"AttackThresh", nullptr, nullptr, "Sets the signal level at which the gates\nopen. In duck mode, sets the signal level\nat which the gates release."},
    {"AB", nullptr, nullptr, "Toggle A/B settings."},
    {"Duck", nullptr, nullptr, "This reverses how the gates are triggered.\nWhen enabled, the gates close when a sound\nis detected. When disabled, the gates open\nwhen a sound is detected."},
    {"MonitorTrigger", nullptr, nullptr, "When enabled, the trigger signal\nis sent to the output."},
    {"LinkChannels", nullptr, nullptr, "Enabled: Synchronize the gates across all\nchannels. Disabled: Process and gate each\nchannel independently."},
    {"SideChainStatus", nullptr, nullptr, "Indicates whether side-chain processing\nis active. Change the status using your\nhost program."},
    {"SuppressClicks", nullptr, nullptr, "Toggles click-reduction\ntechnology on/off."},
    {"Bypass", nullptr, nullptr, "Sends the effect's input\ndirectly to the output."},
    {"MinGate", nullptr, nullptr, "Displays the amount of gain currently\nbeing applied to the output."},
    {"MaxGate", nullptr, nullptr, "Displays the amount of gain currently\nbeing applied to the output."},
    {"MinInput", nullptr, nullptr, "Blue: Input level meters.\nGray: Output level meters."},
    {"MaxInput", nullptr, nullptr, "Blue: Input level meters.\nGray: Output level meters."},
    {"MinOutput", nullptr, nullptr, "Blue: Input level meters.\nGray: Output level meters."},
    {"MaxOutput", nullptr, nullptr, "Blue: Input level meters.\nGray: Output level meters."},
    {"Undo", nullptr, nullptr, "Undo parameter changes."},
    {"Redo", nullptr, nullptr, "Redo parameter changes."},
    {"SyncAttack", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncRelease", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncHoldOpen", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncHoldClosed", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncDelayAtt", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncForceRel", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncLookahead", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SyncScroll", nullptr, nullptr, "Toggles the parameter's units between\ntime and fractional whole notes."},
    {"SkipPattern", nullptr, nullptr, "Sets that pattern that will be used\nfor skipping. The pattern restarts\nat the beginning of each bar, and the\nnumber of possible unique patterns\nis sometimes limited by the number\nof detected beats."},
    {"PreviousPattern", nullptr, nullptr, "Go to previous skip pattern."},
    {"NextPattern", nullptr, nullptr, "Go to next skip pattern."},
    {"Paste", nullptr, "copyToB", "Copy A to B, and go to B."},
    {"Paste", nullptr, "copyToA", "Copy B to A, and go to A."},
    {"AttackShape", nullptr, nullptr, "Sets the shape of the attack envelope."},
    {"ReleaseShape", nullptr, nullptr, "Sets the shape of the release\nenvelope."},
    {"AttackTime", nullptr, nullptr, "Sets the time it takes\nfor the gates to open."},
    {"AttackNotes", nullptr, nullptr, "Sets the time it takes\nfor the gates to open."},
    {"AttackNotesMenu", nullptr, nullptr, "Sets the time it takes\nfor the gates to open."},
    {"ReleaseTime", nullptr, nullptr, "Sets the time it takes\nfor the gates to close."},
    {"ReleaseNotes", nullptr, nullptr, "Sets the time it takes\nfor the gates to close."},
    {"ReleaseNotesMenu", nullptr, nullptr, "Sets the time it takes\nfor the gates to close."},
    {"DelayAttTime", nullptr, nullptr, "Sets a delay time for the onset\nof the attack. In duck mode, will\nset a delay time for the onset of\nthe release."},
    {"DelayAttNotes", nullptr, nullptr, "Sets a delay time for the onset\nof the attack. In duck mode, will\nset a delay time for the onset of\nthe release."},
    {"DelayAttNotesMenu", nullptr, nullptr, "Sets a delay time for the onset\nof the attack. In duck mode, will\nset a delay time for the onset of\nthe release."},
    {"HoldOpenTime", nullptr, nullptr, "Sets the minimum time for keeping the gates\nopen. Increase it to reduce chatter. In duck\nmode, sets the minimum time for keeping the\ngates closed."},
    {"HoldOpenNotes", nullptr, nullptr, "Sets the minimum time for keeping the gates\nopen. Increase it to reduce chatter. In duck\nmode, sets the minimum time for keeping the\ngates closed."},
    {"HoldOpenNotesMenu", nullptr, nullptr, "Sets the minimum time for keeping the gates\nopen. Increase it to reduce chatter. In duck\nmode, sets the minimum time for keeping the\ngates closed."},
    {"HoldClosedTime", nullptr, nullptr, "Sets the minimum time for keeping the gates\nclosed. In duck mode, sets the minimum time\nfor keeping the gates open."},
    {"HoldClosedNotes", nullptr, nullptr, "Sets the minimum time for keeping the gates\nclosed. In duck mode, sets the minimum time\nfor keeping the gates open."},
    {"HoldClosedNotesMenu", nullptr, nullptr, "Sets the minimum time for keeping the gates\nclosed. In duck mode, sets the minimum time\nfor keeping the gates open."},
    {"ForceRelTime", nullptr, nullptr, "Sets the maximum time that the\ngates can remain open. In duck\nmode, sets the maximum time that\nthe gates can remain closed."},
    {"ForceRelNotes", nullptr, nullptr, "Sets the maximum time that the gates\ncan remain open. In duck mode, sets the\nmaximum time that the gates can remain\nclosed. Time is measured as a fraction\nof a whole note."},
    {"ForceRelNotesMenu", nullptr, nullptr, "Sets the maximum time that the gates\ncan remain open. In duck mode, sets the\nmaximum time that the gates can remain\nclosed. Time is measured as a fraction\nof a whole note."},
    {"LookaheadTime", nullptr, nullptr, "Controls the gates using samples\nthat occur in the future."},
    {"LookaheadNotes", nullptr, nullptr, "Control the gate using samples\nthat occur in the future."},
    {"LookaheadNotesMenu", nullptr, nullptr, "Control the gate using samples\nthat occur in the future."},
    {"ScrollTime", nullptr, nullptr, "Sets the scrolling speed of the\nscope."},
    {"ScrollNotes", nullptr, nullptr, "Sets the scrolling speed of the\nscope."},
    {"ScrollNotesMenu", nullptr, nullptr, "Sets the scrolling speed of the\nscope."},
    {"TimeBar", nullptr, nullptr, nullptr},
    {"ThresholdsLocked", nullptr, nullptr, nullptr},
};
// clang-format on

TEST_F (UiDescription, TooltipsFollowTheirViews)
{
    for (const auto& v : allViews())
    {
        const std::string tag = v.node->attr ("control-tag");
        // Views without a tag and the "~" meter columns must have no tooltip.
        if (tag.empty() || tag[0] == '~')
        {
            EXPECT_FALSE (v.node->hasAttr ("tooltip")) << v.templ << " " << v.cls;
            continue;
        }
        const TooltipCase* match = nullptr;
        // The first matching row wins. A narrowed row must therefore precede the general row for
        // the same tag, as the CSlider ReleaseThresh row in "view" precedes the other
        // ReleaseThresh row.
        for (const auto& t : kTooltips)
            if (tag == t.tag && (!t.cls || v.cls == t.cls) && (!t.templ || v.templ == t.templ))
            {
                match = &t;
                break;
            }
        // Every tagged view needs a row; a tag missing from the table stops the test.
        ASSERT_NE (match, nullptr) << "no tooltip row for " << tag;
        // TimeBar and ThresholdsLocked rows have no text, so their views must lack the attribute.
        if (match->text)
        {
            EXPECT_EQ (v.node->attr ("tooltip"), match->text)
                << v.templ << " " << v.cls << " " << tag;
        }
        else
        {
            EXPECT_FALSE (v.node->hasAttr ("tooltip")) << v.templ << " " << v.cls << " " << tag;
        }
    }
}

TEST_F (UiDescription, EveryTagIsBoundAndEveryReferenceResolves)
{
    const UiNode& tags = section ("control-tags");
    const UiNode& bitmaps = section ("bitmaps");
    const UiNode& templates = section ("templates");
    // Every control tag some view binds, used below to find tags no view uses.
    std::set<std::string> bound;
    for (const auto& v : allViews())
    {
        if (v.node->hasAttr ("control-tag"))
        {
            bound.insert (v.node->attr ("control-tag"));
            EXPECT_NE (tags.find (v.node->attr ("control-tag")), nullptr);
        }
        if (v.node->hasAttr ("template-switch-control"))
        {
            EXPECT_NE (tags.find (v.node->attr ("template-switch-control")), nullptr);
        }
        for (const char* b : {"bitmap", "handle-bitmap", "off-bitmap", "splash-bitmap"})
            if (v.node->hasAttr (b))
            {
                EXPECT_NE (bitmaps.find (v.node->attr (b)), nullptr) << v.node->attr (b);
            }
        if (v.node->hasAttr ("template"))
        {
            EXPECT_NE (templates.find (v.node->attr ("template")), nullptr);
        }
    }
    // Template backgrounds must name bitmaps of the description too.
    for (const auto& [name, t] : templates.members)
        if (t.hasAttr ("bitmap"))
        {
            EXPECT_NE (bitmaps.find (t.attr ("bitmap")), nullptr) << name;
        }
    // Every control tag in the section must be bound by at least one view.
    for (const auto& [key, value] : tags.members)
        EXPECT_TRUE (bound.count (key)) << "no view bound to " << key;
    // 639 is the size of the control-tag section, so the bound tags match it one for one.
    EXPECT_EQ (bound.size(), 639u);
}

TEST_F (UiDescription, TooltipsAreStoredInJsonStringNotation)
{
    const std::string text = readFile (KLARVINE_UIDESC);
    // The raw strings hold the backslash sequences themselves: the file must escape the quotes and
    // the line break as JSON does.
    EXPECT_NE (text.find (R"(The same \"Skip Pattern\" is repeated on\neach bar.)"),
               std::string::npos);
    // Tag values are stored as strings, such as "16", written with ": " between key and value.
    EXPECT_NE (text.find (R"("Lo-CutFreq": "16")"), std::string::npos);
}

} // namespace
