// The 63 named control tags; the 576 history tags follow from the scope's columns.
#include "ControlTags.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Resource
{
namespace
{

// clang-format off
constexpr std::array<ControlTagRow, kNamedTagCount> kNamedTags {{
    {"AB",                   0},
    {"Bypass",               1},
    {"MonitorTrigger",       3},
    {"SuppressClicks",       4},
    {"LinkChannels",         5},
    {"Duck",                 6},
    {"AttackShape",          8},
    {"ReleaseShape",         9},
    {"OutputGain",          11},
    {"TriggerLevel",        12},
    {"AttackThresh",        13},
    {"ReleaseThresh",       14},
    {"Range",               15},
    {"Lo-CutFreq",          16},
    {"Hi-CutFreq",          17},
    {"BeatSkip",            18},
    {"SkipPattern",         19},
    {"SyncAttack",          20},
    {"SyncRelease",         21},
    {"SyncHoldOpen",        22},
    {"SyncHoldClosed",      23},
    {"SyncDelayAtt",        24},
    {"SyncForceRel",        25},
    {"SyncLookahead",       26},
    {"SyncScroll",          27},
    {"AttackTime",          28},
    {"ReleaseTime",         29},
    {"HoldOpenTime",        30},
    {"HoldClosedTime",      31},
    {"DelayAttTime",        32},
    {"ForceRelTime",        33},
    {"LookaheadTime",       34},
    {"ScrollTime",          35},
    {"AttackNotesMenu",     36},
    {"ReleaseNotesMenu",    37},
    {"HoldOpenNotesMenu",   38},
    {"HoldClosedNotesMenu", 39},
    {"DelayAttNotesMenu",   40},
    {"ForceRelNotesMenu",   41},
    {"LookaheadNotesMenu",  42},
    {"ScrollNotesMenu",     43},
    {"AttackNotes",         44},
    {"ReleaseNotes",        45},
    {"HoldOpenNotes",       46},
    {"HoldClosedNotes",     47},
    {"DelayAttNotes",       48},
    {"ForceRelNotes",       49},
    {"LookaheadNotes",      50},
    {"ScrollNotes",         51},
    {"NextPattern",         57},
    {"PreviousPattern",     58},
    {"Undo",                59},
    {"Redo",                60},
    {"Paste",               61},
    {"ThresholdsLocked",    62},
    {"SideChainStatus",     63},
    {"TimeBar",             64},
    {"MaxGate",             65},
    {"MinGate",             66},
    {"MaxInput",            67},
    {"MinInput",            68},
    {"MaxOutput",           69},
    {"MinOutput",           70},
}};
// clang-format on

std::string columnKey (const char* format, int column)
{
    char key[16];
    std::snprintf (key, sizeof key, format, column);
    return key;
}

} // namespace

std::string historyMaxKey (int column)
{
    return columnKey ("~Max%03dVu", column);
}
std::string historyMinKey (int column)
{
    return columnKey ("~Min%03dVu", column);
}

std::vector<std::pair<std::string, int32_t>> controlTags()
{
    std::vector<std::pair<std::string, int32_t>> tags;
    tags.reserve (kControlTagCount);
    for (const auto& row : kNamedTags)
        tags.emplace_back (row.key, row.tag);
    for (int c = 0; c < kScopeColumns; ++c)
    {
        tags.emplace_back (historyMaxKey (c), kHistoryMaxTag + c);
        tags.emplace_back (historyMinKey (c), kHistoryMinTag + c);
    }
    std::sort (tags.begin(), tags.end());
    return tags;
}

} // namespace Resource
