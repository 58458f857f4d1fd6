// The editor's bitmaps: name, file, size at 1x and frame layout, shared by both generators.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace Resource
{

struct BitmapRow
{
    const char* name; // the name the description's views use
    const char* stem; // file name without ".png" / "_2x.png"
    int width;        // at 1x, in pixels
    int height;       // at 1x, the whole strip
    int frames;       // frames stacked vertically, each width x height / frames
};

constexpr std::size_t kBitmapCount = 57;

std::span<const BitmapRow> bitmapTable();
const BitmapRow* findBitmap (const std::string& name);

// File names at scale 1 or 2 ("knob1_thin.png", "knob1_thin_2x.png").
std::string bitmapFile (const BitmapRow& row, int scale);
// The name under which the module carries a file: the file name in upper case.
std::string resourceName (const std::string& fileName);

} // namespace Resource
