// The 63 named control tags; the 576 history tags follow from the scope's columns.
#include "ControlTags.h"

#include <algorithm>
#include <array>
#include <cstdio>

using namespace ParamIds;

namespace Resource
{
namespace
{

// clang-format off
constexpr std::array<ControlTagRow, kNamedTagCount> kNamedTags {{
    {"AB",                  kTagAB},
    {"Bypass",              kTagBypass},
    {"MonitorTrigger",      kTagMonitorTrigger},
    {"SuppressClicks",      kTagSuppressClicks},
    {"LinkChannels",        kTagLinkChannels},
    {"Duck",                kTagDuck},
    {"AttackShape",         kTagAttackShape},
    {"ReleaseShape",        kTagReleaseShape},
    {"OutputGain",          kTagOutputGain},
    {"TriggerLevel",        kTagTriggerLevel},
    {"AttackThresh",        kTagAttackThresh},
    {"ReleaseThresh",       kTagReleaseThresh},
    {"Range",               kTagRange},
    {"Lo-CutFreq",          kTagLoCutFreq},
    {"Hi-CutFreq",          kTagHiCutFreq},
    {"BeatSkip",            kTagBeatSkip},
    {"SkipPattern",         kTagSkipPattern},
    {"SyncAttack",          kTagSyncAttack},
    {"SyncRelease",         kTagSyncRelease},
    {"SyncHoldOpen",        kTagSyncHoldOpen},
    {"SyncHoldClosed",      kTagSyncHoldClosed},
    {"SyncDelayAtt",        kTagSyncDelayAtt},
    {"SyncForceRel",        kTagSyncForceRel},
    {"SyncLookahead",       kTagSyncLookahead},
    {"SyncScroll",          kTagSyncScroll},
    {"AttackTime",          kTagAttackTime},
    {"ReleaseTime",         kTagReleaseTime},
    {"HoldOpenTime",        kTagHoldOpenTime},
    {"HoldClosedTime",      kTagHoldClosedTime},
    {"DelayAttTime",        kTagDelayAttTime},
    {"ForceRelTime",        kTagForceRelTime},
    {"LookaheadTime",       kTagLookaheadTime},
    {"ScrollTime",          kTagScrollTime},
    {"AttackNotesMenu",     kTagAttackNotesMenu},
    {"ReleaseNotesMenu",    kTagReleaseNotesMenu},
    {"HoldOpenNotesMenu",   kTagHoldOpenNotesMenu},
    {"HoldClosedNotesMenu", kTagHoldClosedNotesMenu},
    {"DelayAttNotesMenu",   kTagDelayAttNotesMenu},
    {"ForceRelNotesMenu",   kTagForceRelNotesMenu},
    {"LookaheadNotesMenu",  kTagLookaheadNotesMenu},
    {"ScrollNotesMenu",     kTagScrollNotesMenu},
    {"AttackNotes",         kTagAttackNotes},
    {"ReleaseNotes",        kTagReleaseNotes},
    {"HoldOpenNotes",       kTagHoldOpenNotes},
    {"HoldClosedNotes",     kTagHoldClosedNotes},
    {"DelayAttNotes",       kTagDelayAttNotes},
    {"ForceRelNotes",       kTagForceRelNotes},
    {"LookaheadNotes",      kTagLookaheadNotes},
    {"ScrollNotes",         kTagScrollNotes},
    {"NextPattern",         kTagNextPattern},
    {"PreviousPattern",     kTagPreviousPattern},
    {"Undo",                kTagUndo},
    {"Redo",                kTagRedo},
    {"Paste",               kTagPaste},
    {"ThresholdsLocked",    kTagThresholdsLocked},
    {"SideChainStatus",     kTagSideChainStatus},
    {"TimeBar",             kTagTimeBar},
    {"MaxGate",             kTagMaxGate},
    {"MinGate",             kTagMinGate},
    {"MaxInput",            kTagMaxInput},
    {"MinInput",            kTagMinInput},
    {"MaxOutput",           kTagMaxOutput},
    {"MinOutput",           kTagMinOutput},
}};
// clang-format on

std::string columnKey (const char* format, int column)
{
    // Sixteen bytes hold any key the two formats make for columns 0 to 999: nine characters plus
    // the terminator, as in "~Max287Vu". snprintf cuts a longer result to fit and still terminates
    // it, so an out-of-range column cannot overrun the buffer.
    char key[16];
    std::snprintf (key, sizeof key, format, column);
    // Builds the std::string from the terminated buffer, copying it before the buffer goes out of
    // scope.
    return key;
}

} // namespace

// The zero padding gives every column key the same width, so byte order matches column order:
// "~Max009Vu" sorts before "~Max010Vu".
std::string historyMaxKey (int column)
{
    return columnKey ("~Max%03dVu", column);
}
// The minimum-history counterpart; column c pairs with kTagHistoryMinFirst + c in controlTags.
std::string historyMinKey (int column)
{
    return columnKey ("~Min%03dVu", column);
}

// Builds all 639 entries: the 63 named rows, then a maximum and a minimum key for each of the 288
// scope columns. reserve sizes the vector once for exactly that count.
std::vector<std::pair<std::string, int32_t>> controlTags()
{
    std::vector<std::pair<std::string, int32_t>> tags;
    tags.reserve (kControlTagCount);
    for (const auto& row : kNamedTags)
        tags.emplace_back (row.key, row.tag);
    // For column c the keys name kTagHistoryMaxFirst + c and kTagHistoryMinFirst + c; column 5,
    // for example, gives "~Max005Vu" and "~Min005Vu".
    for (int c = 0; c < kScopeColumnCount; ++c)
    {
        tags.emplace_back (historyMaxKey (c), kTagHistoryMaxFirst + c);
        tags.emplace_back (historyMinKey (c), kTagHistoryMinFirst + c);
    }
    // Pairs compare by key first, in byte order, so "AB" comes first. Every "~" key sorts after
    // all 63 named keys, because "~" follows every letter, and "~Max" keys come before "~Min"
    // keys. The tag only decides between two equal keys.
    std::sort (tags.begin(), tags.end());
    return tags;
}

} // namespace Resource
