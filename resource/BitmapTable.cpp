// The 57 bitmaps in the order the description lists them.
#include "BitmapTable.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Resource
{
namespace
{

// clang-format off
constexpr std::array<BitmapRow, kBitmapCount> kBitmaps {{
    // name                   stem                    w     h  frames
    {"background",            "background",         810,  480,   1},
    {"splash",                "splash",             810,  480,   1},
    {"scope_back",            "scope_back",         292,  267,   1},
    {"knob1",                 "knob1_thin",          60, 8160, 136},
    {"knob2",                 "knob2_thin",          60, 8160, 136},
    {"A",                     "A",                   20,   40,   2},
    {"B",                     "B",                   20,   40,   2},
    {"S",                     "S",                   20,   40,   2},
    {"undo",                  "undo",                20,   40,   2},
    {"redo",                  "redo",                20,   40,   2},
    {"prev",                  "prev",                20,   40,   2},
    {"next",                  "next",                20,   40,   2},
    {"copyToA",               "copyToA",             20,   40,   2},
    {"copyToB",               "copyToB",             20,   40,   2},
    {"duck",                  "duck",                50,   80,   2},
    {"bypass",                "bypass",              80,   40,   2},
    {"monitor",               "monitor",            100,   40,   2},
    {"link",                  "link",                60,   40,   2},
    {"suppress_clicking",     "suppress_clicking",  140,   40,   2},
    {"not_active_active",     "not_active_active",   90,   40,   2},
    {"about",                 "about",               80,   20,   1},
    {"envelope",              "envelope",            65,   20,   1},
    {"bg_notes",              "bg_notes",            40,   20,   1},
    {"msec",                  "msec",                22,   22,   1},
    {"sec",                   "sec",                 22,   22,   1},
    {"slider_gain",           "slider_gain",        100,   20,   1},
    {"slider_notes",          "slider_notes",        60,   20,   1},
    {"slider_notes_special",  "slider_notes_special",60,   20,   1},
    {"slider_range",          "slider_range",        50,  281,   1},
    {"slider_threshold_left", "slider_threshold_left",50, 281,   1},
    {"slider_notes_handle",   "slider_notes_handle", 20,   20,   1},
    {"slider_special_handle", "slider_special_handle",20,  20,   1},
    {"slider_handle",         "slider_handle",       50,   16,   1},
    {"slider_handle_left",    "slider_handle_left",  50,   16,   1},
    {"time_bar",              "white_1x265",          1,  265,   1},
    {"range_bar",             "hbar_wide",          288,    2,   1},
    {"hyst_bar",              "hdotted_wide",       288,    2,   1},
    {"vu_scope_min",          "vu_scope_min",         1,  265,   1},
    {"vu_scope_max",          "vu_scope_max",         1,  265,   1},
    {"vu_gate",               "vu_blue",             15,  265,   1},
    {"vu_gate_back",          "vu_black",            15,  265,   1},
    {"vu_h_black",            "vu_h_black",         100,    4,   1},
    {"vu_h_blue",             "vu_h_blue",          100,    4,   1},
    {"vu_h_gray",             "vu_h_gray",          100,    4,   1},
    {"duck_label_1",          "duck_label_1",        70,   16,   1},
    {"duck_label_2",          "duck_label_2",       320,   16,   1},
    {"duck_label_3",          "duck_label_3",        16,   50,   1},
    {"duck_label_4",          "duck_label_4",        16,   50,   1},
    {"duck_label_5",          "duck_label_5",       160,   20,   1},
    {"att_linear_db",         "att_linear_db",       60,   40,   1},
    {"att_ez_lo_hi",          "att_ez_lo_hi",        60,   40,   1},
    {"att_ez_hi",             "att_ez_hi",           60,   40,   1},
    {"att_ez_lo",             "att_ez_lo",           60,   40,   1},
    {"rel_linear_db",         "rel_linear_db",       60,   40,   1},
    {"rel_ez_lo_hi",          "rel_ez_lo_hi",        60,   40,   1},
    {"rel_ez_hi",             "rel_ez_hi",           60,   40,   1},
    {"rel_ez_lo",             "rel_ez_lo",           60,   40,   1},
}};
// clang-format on

} // namespace

// The span views the static table, so it stays valid for the whole run and keeps the table's
// order. Each row's frame height is height / frames; for example, knob1 gives 8160 / 136 = 60,
// matching its 60-pixel width.
std::span<const BitmapRow> bitmapTable()
{
    return kBitmaps;
}

// Searches the 57 rows in order by `name` only, never by `stem`, with an exact, case-sensitive
// comparison. The first match wins, and null comes back when nothing matches. For example,
// "time_bar" finds the row whose file stem is "white_1x265", but searching "white_1x265" returns
// null.
const BitmapRow* findBitmap (const std::string& name)
{
    for (const auto& row : kBitmaps)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Only scale 2 selects the "_2x.png" suffix. Any other value, including 0, 3 or a negative, gives
// the plain ".png" name. For example, knob1 gives "knob1_thin.png" at scale 1 and
// "knob1_thin_2x.png" at scale 2. The row's width and height stay the 1x sizes whatever scale is
// asked for.
std::string bitmapFile (const BitmapRow& row, int scale)
{
    return std::string (row.stem) + (scale == 2 ? "_2x.png" : ".png");
}

// Takes the file name by value and upper-cases the copy, so the caller's string is untouched. For
// example, "knob1_thin_2x.png" becomes "KNOB1_THIN_2X.PNG", and digits, underscores and dots pass
// through unchanged.
std::string resourceName (const std::string& fileName)
{
    std::string upper = fileName;
    // Each char is passed to toupper as unsigned char, because a negative char value outside EOF
    // is undefined for toupper. Non-letter bytes come back unchanged, and the result depends on
    // the C locale in force.
    std::transform (upper.begin(), upper.end(), upper.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
    return upper;
}

} // namespace Resource
