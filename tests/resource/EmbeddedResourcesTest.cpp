// The bitmaps the module carries: every file at 1x and 2x by its upper-case name, at its size,
// with its frames, and the two scales showing the same picture.
#include "EmbeddedResources.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{

// clang-format off
struct BitmapCase { const char* file; int w, h, frames; };
constexpr BitmapCase kBitmaps[] = {
    {"background", 810, 480, 1}, {"splash", 810, 480, 1}, {"scope_back", 292, 267, 1},
    {"knob1_thin", 60, 8160, 136}, {"knob2_thin", 60, 8160, 136},
    {"A", 20, 40, 2}, {"B", 20, 40, 2}, {"S", 20, 40, 2}, {"undo", 20, 40, 2}, {"redo", 20, 40, 2},
    {"prev", 20, 40, 2}, {"next", 20, 40, 2}, {"copyToA", 20, 40, 2}, {"copyToB", 20, 40, 2},
    {"duck", 50, 80, 2}, {"bypass", 80, 40, 2}, {"monitor", 100, 40, 2}, {"link", 60, 40, 2},
    {"suppress_clicking", 140, 40, 2}, {"not_active_active", 90, 40, 2},
    {"about", 80, 20, 1}, {"envelope", 65, 20, 1}, {"bg_notes", 40, 20, 1}, {"msec", 22, 22, 1},
    {"sec", 22, 22, 1}, {"slider_gain", 100, 20, 1}, {"slider_notes", 60, 20, 1},
    {"slider_notes_special", 60, 20, 1}, {"slider_range", 50, 281, 1},
    {"slider_threshold_left", 50, 281, 1}, {"slider_notes_handle", 20, 20, 1},
    {"slider_special_handle", 20, 20, 1}, {"slider_handle", 50, 16, 1},
    {"slider_handle_left", 50, 16, 1}, {"white_1x265", 1, 265, 1}, {"hbar_wide", 288, 2, 1},
    {"hdotted_wide", 288, 2, 1}, {"vu_scope_min", 1, 265, 1}, {"vu_scope_max", 1, 265, 1},
    {"vu_blue", 15, 265, 1}, {"vu_black", 15, 265, 1}, {"vu_h_black", 100, 4, 1},
    {"vu_h_blue", 100, 4, 1}, {"vu_h_gray", 100, 4, 1}, {"duck_label_1", 70, 16, 1},
    {"duck_label_2", 320, 16, 1}, {"duck_label_3", 16, 50, 1}, {"duck_label_4", 16, 50, 1},
    {"duck_label_5", 160, 20, 1}, {"att_linear_db", 60, 40, 1}, {"att_ez_lo_hi", 60, 40, 1},
    {"att_ez_hi", 60, 40, 1}, {"att_ez_lo", 60, 40, 1}, {"rel_linear_db", 60, 40, 1},
    {"rel_ez_lo_hi", 60, 40, 1}, {"rel_ez_hi", 60, 40, 1}, {"rel_ez_lo", 60, 40, 1},
};
// clang-format on

std::string upper (std::string s)
{
    for (char& c : s)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return s;
}

struct Image
{
    std::unique_ptr<cairo_surface_t, decltype (&cairo_surface_destroy)> surface{
        nullptr, cairo_surface_destroy};
    int width() const { return cairo_image_surface_get_width (surface.get()); }
    int height() const { return cairo_image_surface_get_height (surface.get()); }
    // Premultiplied channels of a pixel: a, r, g, b in 0..255.
    std::array<int, 4> at (int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data (surface.get()) +
                                   y * cairo_image_surface_get_stride (surface.get());
        uint32_t p;
        std::memcpy (&p, row + 4 * x, 4);
        return {int (p >> 24), int ((p >> 16) & 0xff), int ((p >> 8) & 0xff), int (p & 0xff)};
    }
};

struct Reader
{
    const unsigned char* data;
    std::size_t left;
};

cairo_status_t readChunk (void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<Reader*> (closure);
    if (length > r->left)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy (out, r->data, length);
    r->data += length;
    r->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// The embedded file decoded; an empty image when it is missing or no PNG.
Image load (const std::string& file)
{
    Image image;
    Resource::EmbeddedFile found;
    if (!Resource::findEmbedded (upper (file).c_str(), found))
        return image;
    Reader reader{found.data, found.size};
    image.surface.reset (cairo_image_surface_create_from_png_stream (readChunk, &reader));
    if (cairo_surface_status (image.surface.get()) != CAIRO_STATUS_SUCCESS)
        image.surface.reset();
    else
        cairo_surface_flush (image.surface.get());
    return image;
}

std::string file1x (const char* stem)
{
    return std::string (stem) + ".png";
}
std::string file2x (const char* stem)
{
    return std::string (stem) + "_2x.png";
}

// Sum of channel differences between two frames of one image.
long frameDifference (const Image& img, int frameHeight, int a, int b)
{
    long diff = 0;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < img.width(); ++x)
        {
            const auto p = img.at (x, a * frameHeight + y);
            const auto q = img.at (x, b * frameHeight + y);
            for (int c = 0; c < 4; ++c)
                diff += std::abs (p[c] - q[c]);
        }
    return diff;
}

// Pixels of a frame with a bright channel: a lit LED, lit letters or a lit face.
int brightPixels (const Image& img, int frameHeight, int frame)
{
    int n = 0;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < img.width(); ++x)
        {
            const auto p = img.at (x, frame * frameHeight + y);
            n += std::max ({p[1], p[2], p[3]}) >= 190;
        }
    return n;
}

TEST (EmbeddedBitmaps, EveryFileIsLinkedOnceUnderItsUpperCaseName)
{
    ASSERT_EQ (Resource::embeddedCount(), 114u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < Resource::embeddedCount(); ++i)
    {
        const auto f = Resource::embeddedAt (i);
        EXPECT_TRUE (names.insert (f.name).second) << f.name;
        EXPECT_EQ (upper (f.name), f.name);
        ASSERT_GT (f.size, 8u) << f.name;
        EXPECT_EQ (std::memcmp (f.data, "\x89PNG\r\n\x1a\n", 8), 0) << f.name;
    }
    for (const auto& b : kBitmaps)
    {
        EXPECT_TRUE (names.count (upper (file1x (b.file)))) << b.file;
        EXPECT_TRUE (names.count (upper (file2x (b.file)))) << b.file;
    }
    Resource::EmbeddedFile none;
    EXPECT_FALSE (Resource::findEmbedded ("background.png", none)); // names are upper case
    EXPECT_FALSE (Resource::findEmbedded ("NOSUCH.PNG", none));
    EXPECT_FALSE (Resource::findEmbedded (nullptr, none));
}

TEST (EmbeddedBitmaps, EachHasItsSizeAtBothScalesAndDistinctFrames)
{
    static_assert (std::size (kBitmaps) == 57);
    for (const auto& b : kBitmaps)
    {
        SCOPED_TRACE (b.file);
        const Image one = load (file1x (b.file));
        const Image two = load (file2x (b.file));
        ASSERT_TRUE (one.surface && two.surface);
        EXPECT_EQ (one.width(), b.w);
        EXPECT_EQ (one.height(), b.h);
        EXPECT_EQ (two.width(), 2 * b.w);
        EXPECT_EQ (two.height(), 2 * b.h);
        ASSERT_EQ (b.h % b.frames, 0);
        // A strip whose neighbouring frames look alike would show as a control that does not
        // move; compare every pair of neighbours at 1x.
        for (int f = 1; f < b.frames; ++f)
            EXPECT_GT (frameDifference (one, b.h / b.frames, f - 1, f), 0)
                << "frames " << f - 1 << " and " << f;
    }
}

// Mean difference per channel (of 255) between the two scales, over blocks of up to 4 x 4 pixels
// of the 1x image and 8 x 8 of the 2x one. Glyphs and edges land on slightly different pixels at
// the two scales: text-heavy pictures differ by up to about 5. Two different pictures of one size
// ("A" and "B", "msec" and "sec", the bypass and link buttons) differ by 7 to 27.
double scaleMismatch (const Image& one, const Image& two)
{
    const int bw = std::min (4, one.width());
    const int bh = std::min (4, one.height());
    double sum = 0.0;
    int blocks = 0;
    for (int by = 0; by + bh <= one.height(); by += bh)
        for (int bx = 0; bx + bw <= one.width(); bx += bw)
        {
            for (int c = 0; c < 4; ++c)
            {
                double a = 0.0, b = 0.0;
                for (int y = by; y < by + bh; ++y)
                    for (int x = bx; x < bx + bw; ++x)
                        a += one.at (x, y)[c];
                for (int y = 2 * by; y < 2 * (by + bh); ++y)
                    for (int x = 2 * bx; x < 2 * (bx + bw); ++x)
                        b += two.at (x, y)[c];
                sum += std::abs (a / (bw * bh) - b / (4 * bw * bh));
            }
            ++blocks;
        }
    return sum / (4.0 * blocks);
}

TEST (EmbeddedBitmaps, TheTwoScalesShowTheSamePicture)
{
    for (const auto& b : kBitmaps)
    {
        const Image one = load (file1x (b.file));
        const Image two = load (file2x (b.file));
        ASSERT_TRUE (one.surface && two.surface) << b.file;
        EXPECT_LT (scaleMismatch (one, two), 6.0) << b.file;
    }
}

TEST (EmbeddedBitmaps, TwoXImagesAreDrawnAtTwoXNotEnlarged)
{
    // An enlarged 1x image consists of uniform 2 x 2 blocks; a drawn one has finer edges.
    for (const char* stem : {"background", "knob1_thin", "A", "scope_back"})
    {
        const Image two = load (file2x (stem));
        ASSERT_TRUE (two.surface) << stem;
        int mixedBlocks = 0;
        for (int y = 0; y + 1 < two.height(); y += 2)
            for (int x = 0; x + 1 < two.width(); x += 2)
                if (two.at (x, y) != two.at (x + 1, y) || two.at (x, y) != two.at (x, y + 1) ||
                    two.at (x, y) != two.at (x + 1, y + 1))
                    ++mixedBlocks;
        EXPECT_GT (mixedBlocks, 20) << stem;
    }
}

TEST (EmbeddedBitmaps, ButtonsLightInTheFrameTheirStateShows)
{
    // "A" is lit in its upper frame (set A selected), "B" in its lower one; the others when on.
    struct Case
    {
        const char* file;
        int frameHeight;
        int litFrame;
    };
    for (const auto& c :
         {Case{"A", 20, 0}, Case{"B", 20, 1}, Case{"S", 20, 1}, Case{"duck", 40, 1},
          Case{"bypass", 20, 1}, Case{"link", 20, 1}, Case{"not_active_active", 20, 1}})
    {
        const Image img = load (file1x (c.file));
        ASSERT_TRUE (img.surface) << c.file;
        EXPECT_GT (brightPixels (img, c.frameHeight, c.litFrame),
                   brightPixels (img, c.frameHeight, 1 - c.litFrame) + 10)
            << c.file;
    }
}

TEST (EmbeddedBitmaps, KnobStripsFillFrameByFrame)
{
    // Frame i shows the value i / 135: the coloured arc never shrinks from one frame to the next.
    const Image knob = load ("knob1_thin.png");
    ASSERT_TRUE (knob.surface);
    auto accentPixels = [&] (int frame)
    {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const auto p = knob.at (x, frame * 60 + y);
                if (p[0] == 255 && p[2] > p[1] + 60 &&
                    p[3] > p[1] + 40) // teal: green, blue over red
                    ++n;
            }
        return n;
    };
    int previous = accentPixels (0);
    EXPECT_LT (previous, 10);
    for (int f = 1; f < 136; ++f)
    {
        const int now = accentPixels (f);
        EXPECT_GE (now + 3, previous) << "frame " << f; // a few pixels of pointer may move
        previous = now;
    }
    EXPECT_GT (previous, 150);
}

TEST (EmbeddedBitmaps, OverlaysLeaveThroughWhatMustShowAndCoverWhatMustHide)
{
    // The threshold sliders keep their right part clear, where the duck labels lie beneath.
    const Image slider = load ("slider_threshold_left.png");
    const Image handle = load ("slider_handle_left.png");
    ASSERT_TRUE (slider.surface && handle.surface);
    for (int y = 0; y < slider.height(); ++y)
        for (int x = 40; x < 50; ++x)
            ASSERT_EQ (slider.at (x, y)[0], 0) << x << "," << y;
    for (int y = 0; y < handle.height(); ++y)
        for (int x = 40; x < 50; ++x)
            ASSERT_EQ (handle.at (x, y)[0], 0) << x << "," << y;
    // The duck labels are opaque: they hide the captions they replace.
    for (const char* label :
         {"duck_label_1", "duck_label_2", "duck_label_3", "duck_label_4", "duck_label_5"})
    {
        const Image img = load (file1x (label));
        ASSERT_TRUE (img.surface) << label;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ (img.at (x, y)[0], 255) << label << " " << x << "," << y;
    }
    // The dotted release line has gaps, the attack line has none.
    const Image dotted = load ("hdotted_wide.png");
    const Image solid = load ("hbar_wide.png");
    int gaps = 0, solidGaps = 0;
    for (int x = 0; x < 288; ++x)
    {
        gaps += dotted.at (x, 0)[0] == 0;
        solidGaps += solid.at (x, 0)[0] < 255;
    }
    EXPECT_GT (gaps, 100);
    EXPECT_EQ (solidGaps, 0);
}

} // namespace
