// The JSON description: order of repeated children, templates, bitmaps, and hostile input refused.
#include "vstgui/uidescription/uidescription.h"
#include "CommaLocale.h"
#include "TestSupport.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace VSTGUI;

namespace
{

// The view template lists six children: three CViews, an unknown class, one reference to the inner
// template and one to a missing template. wrong2x names the same 10x20 file for its 1x and 2x
// entries, and outside uses a parent-directory path.
const char* kSmall = R"({"vstgui-ui-description": {
  "version": "1",
  "bitmaps": {
    "strip": {"path": "strip.png"},
    "strip#2x": {"path": "strip_2x.png", "scale-factor": "2"},
    "wrong2x": {"path": "strip.png"},
    "wrong2x#2x": {"path": "strip.png", "scale-factor": "2"},
    "outside": {"path": "../strip.png"}
  },
  "control-tags": {"Gain": "11", "Mode": "6"},
  "templates": {
    "view": {
      "attributes": {"class": "CViewContainer", "size": "100, 50", "background-color": "~ TransparentCColor"},
      "children": {
        "CView": {"attributes": {"origin": "0, 0", "size": "10, 10", "tooltip": "first"}},
        "CView": {"attributes": {"origin": "10, 0", "size": "10, 10", "tooltip": "second\nline"}},
        "CViewContainer": {"attributes": {"template": "inner", "origin": "20, 0"}},
        "NoSuchClass": {"attributes": {"origin": "0, 0", "size": "5, 5"}},
        "CViewContainer": {"attributes": {"template": "missing", "origin": "0, 0"}},
        "CView": {"attributes": {"origin": "30, 0", "size": "10, 10", "tooltip": "third \"quoted\""}}
      }
    },
    "inner": {
      "attributes": {"class": "CViewContainer", "size": "10, 10"},
      "children": {"COnOffButton": {"attributes": {"control-tag": "Mode", "size": "10, 10", "bitmap": "strip"}}}
    }
  }
}})";

// Returns null when parsing fails. d is destroyed on return, so only the built view hierarchy
// outlives it.
std::unique_ptr<CView> build (const std::string& json, const char* templateName = "view")
{
    UIDescription d;
    if (!d.parse (json.data(), json.size()))
        return nullptr;
    return std::unique_ptr<CView> (d.createView (templateName, nullptr));
}

// STRIP.PNG is 10x20 (two 10-pixel frames, red and green) and STRIP_2X.PNG is 20x40, exactly twice
// that. The destructor empties the table and uninstalls the lookup.
struct Resources
{
    Resources()
    {
        TestSupport::addResource ("STRIP.PNG",
                                  TestSupport::makeStripPng (10, 10, {kRedCColor, kGreenCColor}));
        TestSupport::addResource ("STRIP_2X.PNG",
                                  TestSupport::makeStripPng (20, 20, {kBlueCColor, kWhiteCColor}));
    }
    ~Resources() { TestSupport::clearResources(); }
};

} // namespace

TEST (UIDescription, RepeatedChildrenKeepTheirOrderAndTemplatesResolve)
{
    Resources res;
    auto view = build (kSmall);
    ASSERT_TRUE (view);
    auto* root = view->asViewContainer();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getViewSize(), CRect (0, 0, 100, 50));
    // The unknown class and the missing template are left out; the rest keep the file's order.
    ASSERT_EQ (root->getNbViews(), 4u);
    EXPECT_EQ (root->getView (0)->getTooltipText(), "first");
    EXPECT_EQ (root->getView (1)->getTooltipText(), "second\nline");
    EXPECT_EQ (root->getView (3)->getTooltipText(), "third \"quoted\"");
    auto* inner = root->getView (2)->asViewContainer();
    ASSERT_NE (inner, nullptr);
    // The size comes from the inner template (10x10) and the origin from the reference (20, 0),
    // giving CRect (20, 0, 30, 10).
    EXPECT_EQ (inner->getViewSize(), CRect (20, 0, 30, 10)); // template size, reference's origin
    ASSERT_EQ (inner->getNbViews(), 1u);
    auto* button = dynamic_cast<COnOffButton*> (inner->getView (0));
    ASSERT_NE (button, nullptr);
    // Mode maps to 6 through control-tags.
    EXPECT_EQ (button->getTag(), 6);
    // The strip bitmap named by the bitmap attribute becomes the button's background.
    ASSERT_NE (button->getDrawBackground(), nullptr);
}

TEST (UIDescription, BitmapsComeOnlyFromTheLookupWithTheir2xVariant)
{
    Resources res;
    UIDescription d;
    ASSERT_TRUE (d.parse (kSmall, std::char_traits<char>::length (kSmall)));
    auto strip = d.getBitmap ("strip");
    ASSERT_TRUE (strip);
    // Two platform bitmaps here, the 1x one and its 2x variant. Width and height are given in 1x
    // units, 10x20.
    EXPECT_EQ (strip->getNumBitmaps(), 2u);
    EXPECT_EQ (strip->getWidth(), 10);
    EXPECT_EQ (strip->getHeight(), 20);
    // Scale 2 picks the 2x image and scale 1 the plain one.
    EXPECT_EQ (strip->getBestPlatformBitmapForScaleFactor (2.)->getScaleFactor(), 2.);
    EXPECT_EQ (strip->getBestPlatformBitmapForScaleFactor (1.)->getScaleFactor(), 1.);
    // A 2x file that is not twice the size is not used as the 2x image.
    auto wrong = d.getBitmap ("wrong2x");
    ASSERT_TRUE (wrong);
    // The 2x entry of wrong2x is the 10x20 file, not 20x40, so only the 1x image is kept.
    EXPECT_EQ (wrong->getNumBitmaps(), 1u);
    EXPECT_FALSE (d.getBitmap ("outside")); // paths never reach the file system
    EXPECT_FALSE (d.getBitmap ("nothing"));
    EXPECT_EQ (d.getTagForName ("Gain"), 11);
    // Tag names match case-sensitively; an unknown name gives -1.
    EXPECT_EQ (d.getTagForName ("gain"), -1);
}

TEST (UIDescription, HostileDescriptionsBuildNothing)
{
    // Puts the given template entries inside a root section with version 1.
    auto wrap = [] (const std::string& templates)
    { return R"({"vstgui-ui-description": {"version": "1", "templates": {)" + templates + "}}}"; };
    // Builds "view", then t1 to t(count-1), each holding fanOut references to the next template,
    // and a 1x1 leaf t(count). For example, chain (2, 2) gives view with two t1 children, each t1
    // with two t2 children: four leaves. chain (20, 2) expands to 2^20 leaves and chain (40, 1) to
    // 40 levels of templates.
    auto chain = [&] (int count, int fanOut)
    {
        std::string t;
        for (int i = 0; i < count; ++i)
        {
            std::string children;
            for (int k = 0; k < fanOut; ++k)
                children += std::string (k ? "," : "") +
                            R"("CViewContainer": {"attributes": {"template": "t)" +
                            std::to_string (i + 1) + R"("}})";
            t += (i ? "," : "") + std::string ("\"") + (i ? "t" + std::to_string (i) : "view") +
                 R"(": {"attributes": {"size": "10, 10"}, "children": {)" + children + "}}";
        }
        return wrap (t + R"(, "t)" + std::to_string (count) +
                     R"(": {"attributes": {"size": "1, 1"}})");
    };
    // Wraps an empty object in 80 nested "children" objects inside the view template, for JSON
    // nesting far deeper than any real description.
    std::string deepJson = R"({"vstgui-ui-description": {"templates": {"view": )";
    for (int i = 0; i < 80; ++i)
        deepJson += R"({"children": )";
    deepJson += "{}";
    for (int i = 0; i < 80; ++i)
        deepJson += "}";
    deepJson += "}}}";

    // Each input, malformed, wrongly typed, cyclic, too deep or too big, must make build return
    // null.
    const struct
    {
        const char* name;
        std::string json;
    } cases[] = {
        {"truncated", std::string (kSmall).substr (0, 200)},
        {"empty", ""},
        {"not an object", R"(["vstgui-ui-description"])"},
        {"no root section", R"({"other": {}})"},
        {"number value", wrap (R"("view": {"attributes": {"size": 100}})")},
        {"boolean value", wrap (R"("view": {"attributes": {"transparent": true}})")},
        {"null value", wrap (R"("view": {"attributes": {"tooltip": null}})")},
        {"array value", wrap (R"("view": {"attributes": {"size": ["1", "2"]}})")},
        {"templates not an object", R"({"vstgui-ui-description": {"templates": "view"}})"},
        {"bitmap entry a string",
         R"({"vstgui-ui-description": {"bitmaps": {"a": "a.png"}, "templates": {}}})"},
        {"self reference",
         wrap (
             R"("view": {"attributes": {"size": "10, 10"}, "children": {"CView": {"attributes": {"template": "view"}}}})")},
        {"cycle through another",
         wrap (
             R"("view": {"children": {"CView": {"attributes": {"template": "b"}}}}, "b": {"children": {"CView": {"attributes": {"template": "view"}}}})")},
        {"cycle through a switch",
         wrap (
             R"("view": {"children": {"UIViewSwitchContainer": {"attributes": {"template-names": "dummy,view"}}}}, "dummy": {})")},
        {"nesting too deep", deepJson},
        {"templates nested too deep", chain (40, 1)},
        {"exponential expansion", chain (20, 2)},
        {"huge size", wrap (R"("view": {"attributes": {"size": "1e9, 10"}})")},
        {"size not a number", wrap (R"("view": {"attributes": {"size": "nan, 10"}})")},
        {"negative size", wrap (R"("view": {"attributes": {"size": "-5, 10"}})")},
        {"children not an object", wrap (R"("view": {"children": "CView"})")},
        {"child not an object", wrap (R"("view": {"children": {"CView": "x"}})")},
    };
    for (const auto& c : cases)
    {
        // Names the failing case in the report.
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (build (c.json));
    }
    // The same machinery accepts a sane chain.
    EXPECT_TRUE (build (chain (8, 2)));
}

TEST (UIDescription, AFileIsReadOnlyWhenItIsARegularOne)
{
    namespace fs = std::filesystem;
    // The process id in the directory name keeps separate test processes apart.
    const fs::path dir = fs::temp_directory_path() / ("uidesc-file-" + std::to_string (::getpid()));
    // Clears anything left from an earlier run before the fixtures are made.
    fs::remove_all (dir);
    fs::create_directories (dir / "folder.uidesc");
    // Opening a FIFO for reading blocks until a writer opens it, so a reader that opens before
    // checking the file type would hang here.
    ASSERT_EQ (::mkfifo ((dir / "fifo.uidesc").c_str(), 0600), 0);
    std::ofstream (dir / "good.uidesc") << kSmall;
    // A zero-length file.
    std::ofstream (dir / "empty.uidesc");

    const struct
    {
        const char* file;
        // Null means the file must parse. Otherwise parsing must fail with this text and the path
        // in the error.
        const char* says; // null: read
    } cases[] = {
        {"good.uidesc", nullptr},          {"fifo.uidesc", "is a FIFO"},
        {"folder.uidesc", "is a folder"},  {"empty.uidesc", "empty description"},
        {"missing.uidesc", "cannot open"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const std::string path = (dir / c.file).string();
        auto description = std::make_shared<UIDescription>();
        // Parsing on another thread lets a blocking open be caught by the timeout instead of
        // hanging the test.
        auto reading =
            std::async (std::launch::async, [&] { return description->parseFile (path); });
        if (reading.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            // Blocked in open: a writer lets it go, so that the test can end.
            int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
            // The writer's open, if it succeeds, releases the blocked open, so the thread can be
            // joined before the failure is reported.
            reading.wait();
            if (writer >= 0)
                ::close (writer);
            FAIL() << "reading blocked";
        }
        bool read = reading.get();
        // Only good.uidesc is expected to parse.
        EXPECT_EQ (read, c.says == nullptr) << description->getError();
        if (c.says)
        {
            EXPECT_NE (description->getError().find (c.says), std::string::npos)
                << description->getError();
            EXPECT_NE (description->getError().find (path), std::string::npos)
                << description->getError();
        }
    }
    // Removes the directory, the FIFO included.
    fs::remove_all (dir);
}

TEST (UIDescription, DecimalAttributesReadTheSameInAnyLocale)
{
    // Whatever the process locale, the cases expect '.' as the only decimal point.
    TestLocale::CommaLocale german;
    ASSERT_EQ (german.error(), "");
    const struct
    {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"0.025", true, 0.025}, {" -2.5 ", true, -2.5}, {"+1e3", true, 1000.},
        {".5", true, 0.5},      {"0,5", false, 0.},     {"1.5.2", false, 0.},
        {"nan", false, 0.},     {"1e999", false, 0.},   {"", false, 0.},
    };
    for (const auto& c : cases)
    {
        // Starting from -7 shows that a refused text leaves the output untouched.
        double d = -7.;
        EXPECT_EQ (UIAttributes::parseDouble (c.text, d), c.read) << c.text;
        EXPECT_EQ (d, c.read ? c.value : -7.) << c.text;
    }
    CPoint p;
    // A point is two decimals separated by a comma and a space.
    ASSERT_TRUE (UIAttributes::parsePoint ("810.5, 480", p));
    EXPECT_EQ (p, CPoint (810.5, 480));
}

namespace
{

// A controller that notes the views it checks; the one for "Sub" also notes its own deletion.
struct NotingController : IController
{
    // Holds a reference to log, so log must outlive every instance, the sub-controllers included.
    NotingController (std::string n, std::vector<std::string>& l) : name (std::move (n)), log (l) {}
    ~NotingController() override { log.push_back (name + " deleted"); }
    // Logs the tooltip, or "?" when there is none, and returns the view unchanged, so nothing is
    // replaced.
    CView* verifyView (CView* view, const UIAttributes& attributes, const IUIDescription*) override
    {
        const std::string* tip = attributes.getAttributeValue ("tooltip");
        log.push_back (name + " checks " + (tip ? *tip : "?"));
        return view;
    }
    IController* createSubController (UTF8StringPtr subName, const IUIDescription*) override
    {
        // Only "Sub" creates a controller; any other name gets null and the view keeps the
        // enclosing controller.
        return std::string (subName) == "Sub" ? new NotingController ("sub", log) : nullptr;
    }
    void valueChanged (CControl*) override {}
    std::string name;
    std::vector<std::string>& log;
};

} // namespace

// The view that names a sub-controller is in its scope with everything below it: the
// sub-controller checks it and its children and hears its controls; the view owns it.
TEST (UIDescription, TheSubControllerChecksTheViewThatNamesItAndTheViewsBelow)
{
    const std::string json = R"({"vstgui-ui-description": {
      "control-tags": {"Mode": "6"},
      "templates": {"view": {"attributes": {"size": "100, 50", "tooltip": "root"}, "children": {
        "CView": {"attributes": {"size": "10, 10", "tooltip": "before"}},
        "CViewContainer": {"attributes": {"size": "50, 50", "tooltip": "named",
                                          "sub-controller": "Sub"}, "children": {
          "CTextEdit": {"attributes": {"size": "40, 16", "tooltip": "field"}}}},
        "COnOffButton": {"attributes": {"size": "10, 10", "tooltip": "button",
                                        "control-tag": "Mode", "sub-controller": "Sub"}},
        "CView": {"attributes": {"size": "10, 10", "tooltip": "after",
                                 "sub-controller": "Unknown"}}}}}}})";
    std::vector<std::string> log;
    NotingController parent ("parent", log);
    UIDescription d;
    ASSERT_TRUE (d.parse (json.data(), json.size())) << d.getError();
    std::unique_ptr<CView> root (d.createView ("view", &parent));
    ASSERT_TRUE (root);
    // Children are checked before their container, and the root comes last. Each view naming Sub
    // gets its own sub-controller, so "field" and "named" go to one, "button" goes to another, and
    // "after", naming Unknown, stays with the parent.
    EXPECT_EQ (log, (std::vector<std::string>{"parent checks before", "sub checks field",
                                              "sub checks named", "sub checks button",
                                              "parent checks after", "parent checks root"}));
    auto* container = root->asViewContainer();
    ASSERT_EQ (container->getNbViews(), 4u);
    auto* named = container->getView (1);
    auto* button = dynamic_cast<COnOffButton*> (container->getView (2));
    ASSERT_TRUE (named->getController() && button);
    // The button reports to the sub-controller it named.
    EXPECT_EQ (button->getListener(), button->getController());
    // An unknown sub-controller name leaves the view without a controller.
    EXPECT_EQ (container->getView (3)->getController(), nullptr);
    log.clear();
    root.reset();
    // Destroying the hierarchy deletes both sub-controllers, one per naming view. The parent lives
    // on the stack and is not deleted.
    EXPECT_EQ (log, (std::vector<std::string>{"sub deleted", "sub deleted"}));
}
