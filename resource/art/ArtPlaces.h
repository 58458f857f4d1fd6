// Where the duck labels lie on the panel, in the editor's pixels: each label is the panel painted
// at its place. The layout puts the views that show them there; the art keeps its own copy so
// that a change of the layout does not redraw the bitmaps, and the resource tests check that the
// two agree.
#pragma once

namespace Art
{

struct Place
{
    double x, y, w, h;
};

constexpr Place kDuckLabel1{570, 245, 70, 16};
constexpr Place kDuckLabel2{405, 390, 320, 16};
constexpr Place kDuckLabel3{375, 60, 16, 50};
constexpr Place kDuckLabel4{455, 60, 16, 50};
constexpr Place kDuckLabel5{485, 35, 160, 20};

struct DuckLabel
{
    const char* bitmap;
    Place place;
};

constexpr DuckLabel kDuckLabels[] = {
    {"duck_label_1", kDuckLabel1}, {"duck_label_2", kDuckLabel2}, {"duck_label_3", kDuckLabel3},
    {"duck_label_4", kDuckLabel4}, {"duck_label_5", kDuckLabel5},
};

} // namespace Art
