// The stock fonts are VSTGUI's Arial; on Linux Liberation Sans draws it, with Arial's widths, and
// Sans stands in where Liberation Sans is missing.
#include "vstgui/lib/platform/platformfonts.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cfont.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <memory>

using namespace VSTGUI;

namespace
{

// Texts drawn by this program's tests fill cairo's and fontconfig's caches; the program owns the
// process and lets them go at its end, so that the leak checker reports only real leaks.
class DrawingCaches : public ::testing::Environment
{
public:
    void TearDown() override { releaseDrawingCaches(); }
};
[[maybe_unused]] ::testing::Environment* const drawingCaches =
    ::testing::AddGlobalTestEnvironment (new DrawingCaches);

// Width of a text in a font, as the views measure it.
CCoord widthOf (const std::string& text, const CFontRef& font)
{
    std::unique_ptr<cairo_surface_t, decltype (&cairo_surface_destroy)> surface (
        cairo_image_surface_create (CAIRO_FORMAT_ARGB32, 8, 8), cairo_surface_destroy);
    cairo_t* cr = cairo_create (surface.get());
    CCoord w = 0;
    {
        CDrawContext context (cr, 1.);
        context.setFont (font);
        w = context.getStringWidth (text);
    }
    cairo_destroy (cr);
    return w;
}

} // namespace

TEST (PlatformFonts, TheStockFontIsArialDrawnWithLiberationSans)
{
    const CFontRef normal = getStockFont ("~ NormalFont");
    ASSERT_TRUE (normal);
    EXPECT_EQ (normal->getName(), "Arial");
    EXPECT_EQ (normal->getSize(), 12);
    // The set-up script installs Liberation Sans.
    ASSERT_EQ (firstInstalledFontFamily ({"Liberation Sans"}, ""), "Liberation Sans");
    EXPECT_EQ (platformFontFamily ("Arial"), "Liberation Sans");
    EXPECT_EQ (platformFontFamily ("Sans"), "Sans");
    // What the views draw and measure is Liberation Sans, narrower than the system's Sans.
    const std::string digits = "-0123456789.";
    const auto liberation = std::make_shared<CFontDesc> ("Liberation Sans", 12);
    const auto dejaVu = std::make_shared<CFontDesc> ("DejaVu Sans", 12);
    EXPECT_EQ (widthOf (digits, normal), widthOf (digits, liberation));
    EXPECT_LT (widthOf (digits, normal), widthOf (digits, dejaVu));
}

TEST (PlatformFonts, TheFirstInstalledFamilyWinsElseTheFallback)
{
    EXPECT_EQ (firstInstalledFontFamily ({"No Such Family Here"}, "Sans"), "Sans");
    EXPECT_EQ (firstInstalledFontFamily ({"No Such Family Here", "DejaVu Sans", "Liberation Sans"},
                                         "Sans"),
               "DejaVu Sans");
    EXPECT_EQ (firstInstalledFontFamily ({}, "Sans"), "Sans");
}
