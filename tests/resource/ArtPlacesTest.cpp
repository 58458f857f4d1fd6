// The art paints each duck label as the panel at a place of its own, without reading the layout:
// that place must be where the layout shows the label, at the size of the label's bitmap.
#include "art/ArtPlaces.h"
#include "BitmapTable.h"
#include "LayoutPlaces.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace
{

TEST (ArtPlaces, EachDuckLabelIsPaintedForTheOnePlaceWhereTheLayoutShowsIt)
{
    for (const auto& label : Art::kDuckLabels)
    {
        SCOPED_TRACE (label.bitmap);
        const auto places = backgroundPlaces (label.bitmap);
        ASSERT_EQ (places.size(), 1u);
        const Art::Place& p = label.place;
        EXPECT_EQ (p.x, places[0].x);
        EXPECT_EQ (p.y, places[0].y);
        EXPECT_EQ (p.w, places[0].w);
        EXPECT_EQ (p.h, places[0].h);
    }
}

TEST (ArtPlaces, EveryDuckLabelBitmapHasAPlace)
{
    std::set<std::string> bitmaps, placed;
    for (const auto& b : Resource::bitmapTable())
        if (std::string_view (b.name).starts_with ("duck_label_"))
            bitmaps.insert (b.name);
    for (const auto& label : Art::kDuckLabels)
        placed.insert (label.bitmap);
    EXPECT_EQ (placed, bitmaps);
    EXPECT_EQ (placed.size(), 5u);
}

} // namespace
