// editor-render on the tests' own description: the PNG's probed pixels show the expected frames,
// and the edits it reports are those of the click it was given.
#include "EditorFixture.h"

#include <array>
#include <cairo.h>
#include <cstdio>

using namespace EditorTests;

namespace
{

struct RunResult
{
    int status;
    std::string out;
};

// Runs the EDITOR_RENDER program through the shell with stderr merged into stdout, gathering all
// output in chunks of up to 255 characters; status stays -1 when popen fails, otherwise it is
// pclose's wait status, which is 0 only for a normal exit with code 0.
RunResult runRender (const std::string& args)
{
    RunResult r{-1, {}};
    const std::string cmd = std::string (EDITOR_RENDER) + " " + args + " 2>&1";
    FILE* p = popen (cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 256> buf;
    while (fgets (buf.data(), buf.size(), p))
        r.out += buf.data();
    r.status = pclose (p);
    return r;
}

// Reads one pixel as a native-endian 32-bit word at row y (stride bytes per row) and column x (4
// bytes each), so alpha is the top byte; there is no bounds check.
uint32_t pixel (cairo_surface_t* s, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data (s);
    return *reinterpret_cast<const uint32_t*> (data + y * cairo_image_surface_get_stride (s) +
                                               x * 4);
}

} // namespace

// For scales 1 and 2 the tool clicks Duck at (20, 20), sets tag 12 (Trigger Level) to normalized
// 1, and writes a PNG; its output must list the click's edits and the image must be 200 * scale
// wide.
TEST (EditorRender, WritesAPngWhoseFramesMatchAtBothScales)
{
    const auto dir = writeFixture ("EditorRender");
    for (int scale : {1, 2})
    {
        SCOPED_TRACE (scale);
        const auto png = (std::filesystem::path (EDITOR_OUTPUT_DIR) /
                          ("editor-render-small-" + std::to_string (scale) + "x.png"))
                             .string();
        // Removed first, so a PNG left by an earlier run cannot stand in for this one.
        std::filesystem::remove (png);
        const RunResult r = runRender (
            std::string ("--bundle ") + KLARVINE_BUNDLE_PATH + " --description " +
            (dir / "editor.uidesc").string() + " --bitmaps " + dir.string() + " --scale " +
            std::to_string (scale) + " --click 20,20 --set-normalized 12=1 --output " + png);
        ASSERT_EQ (r.status, 0) << r.out;
        // The tool prints six decimals, unlike describe's four.
        EXPECT_NE (r.out.find ("begin 6\nperform 6 1.000000\nend 6\n"), std::string::npos) << r.out;
        cairo_surface_t* s = cairo_image_surface_create_from_png (png.c_str());
        ASSERT_EQ (cairo_surface_status (s), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ (cairo_image_surface_get_width (s), 200 * scale);
        // The Duck button clicked on (its lower frame), the knob at its last frame, the panel of
        // the switch's second template, the background around them.
        EXPECT_EQ (pixel (s, 15 * scale, 15 * scale), TestSupport::argb (kButtonOn));
        // Probes, scaled: (15, 15) inside the Duck button at 10 to 30, (45, 15) inside the knob at
        // 40 to 60, (20, 70) inside the switch at (10, 60), (5, 5) on the #202020 background,
        // which is 32, 32, 32.
        EXPECT_EQ (pixel (s, 45 * scale, 15 * scale), TestSupport::argb ({255, 0, 255}));
        EXPECT_EQ (pixel (s, 20 * scale, 70 * scale), TestSupport::argb ({0, 0, 255}));
        EXPECT_EQ (pixel (s, 5 * scale, 5 * scale), TestSupport::argb ({32, 32, 32}));
        cairo_surface_destroy (s);
    }
}

// Without --bitmaps the bundle's editor is drawn with the module's own bitmaps: the picture is
// the one drawn from the build's bitmap files, panel and all, not the value texts alone.
TEST (EditorRender, DrawsWithTheModulesBitmapsByDefault)
{
    const auto out = std::filesystem::path (EDITOR_OUTPUT_DIR);
    const auto builtIn = (out / "editor-render-default.png").string();
    const auto fromFiles = (out / "editor-render-files.png").string();
    const std::string base = std::string ("--bundle ") + KLARVINE_BUNDLE_PATH;
    // Rendered twice, once with the bitmaps inside the module and once from KLARVINE_BITMAP_DIR;
    // the two must match pixel for pixel.
    RunResult r = runRender (base + " --output " + builtIn);
    ASSERT_EQ (r.status, 0) << r.out;
    r = runRender (base + " --bitmaps " + KLARVINE_BITMAP_DIR + " --output " + fromFiles);
    ASSERT_EQ (r.status, 0) << r.out;
    cairo_surface_t* a = cairo_image_surface_create_from_png (builtIn.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png (fromFiles.c_str());
    ASSERT_EQ (cairo_surface_status (a), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ (cairo_surface_status (b), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width (a), h = cairo_image_surface_get_height (a);
    // The editor's own size, the same 810 by 480 the window test uses.
    ASSERT_EQ (w, 810);
    ASSERT_EQ (h, 480);
    std::size_t opaque = 0, differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Alpha is the top byte, so a count of 0xff for every pixel shows that nothing is left
            // transparent.
            opaque += (pixel (a, x, y) >> 24) == 0xff;
            differing += pixel (a, x, y) != pixel (b, x, y);
        }
    EXPECT_EQ (differing, 0u);
    EXPECT_EQ (opaque, std::size_t (w) * h) << "the background bitmap covers the whole editor";
    cairo_surface_destroy (a);
    cairo_surface_destroy (b);
    // The help text must name the built-in bitmaps as the default, line break and indentation
    // included.
    r = runRender ("--help");
    EXPECT_NE (r.out.find ("default: the bitmaps\n                        built into the module"),
               std::string::npos)
        << r.out;
}

TEST (EditorRender, BadInputGivesAClearErrorAndNoFile)
{
    const auto dir = writeFixture ("EditorRenderBad");
    const auto png = (std::filesystem::path (EDITOR_OUTPUT_DIR) / "editor-render-bad.png").string();
    // Removed once before the loop: since no case may create the file, the existence check after
    // each case also shows that no earlier case left one.
    std::filesystem::remove (png);
    const std::string base = std::string ("--bundle ") + KLARVINE_BUNDLE_PATH + " --output " + png;
    const struct
    {
        const char* name;
        std::string args;
    } cases[] = {
        {"missing description", base + " --description " + (dir / "nothing.uidesc").string()},
        {"missing template",
         base + " --description " + (dir / "editor.uidesc").string() + " --template nope"},
        {"unknown title",
         base + " --description " + (dir / "editor.uidesc").string() + " --set Nope=1"},
        {"bad scale", base + " --scale 3"},
        {"bad point", base + " --click 1"},
        {"no bundle", "--bundle /nonexistent --output " + png},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const RunResult r = runRender (c.args);
        // Every bad input must give a non-zero status and an "editor-render: " line, and must
        // write no file.
        EXPECT_NE (r.status, 0);
        EXPECT_NE (r.out.find ("editor-render: "), std::string::npos) << r.out;
        EXPECT_FALSE (std::filesystem::exists (png));
    }
}
