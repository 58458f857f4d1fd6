// Parameter tags: one number names a parameter in the processor's values, the controller's list,
// the range table's slots and the UI description's control tags.
#pragma once

#include <cstdint>

namespace ParamIds
{

// Unscoped inside the namespace: a tag serves as a ParamID and as an index as it stands.
enum ParamTag : int32_t
{
    kTagAB = 0,
    kTagBypass = 1,
    kTagMonitorTrigger = 3,
    kTagSuppressClicks = 4,
    kTagLinkChannels = 5,
    kTagDuck = 6,
    kTagAttackShape = 8,
    kTagReleaseShape = 9,
    kTagOutputGain = 11,
    kTagTriggerLevel = 12,
    kTagAttackThresh = 13,
    kTagReleaseThresh = 14,
    kTagRange = 15,
    kTagLoCutFreq = 16,
    kTagHiCutFreq = 17,
    kTagBeatSkip = 18,
    kTagSkipPattern = 19,
    kTagSyncAttack = 20,
    kTagSyncRelease = 21,
    kTagSyncHoldOpen = 22,
    kTagSyncHoldClosed = 23,
    kTagSyncDelayAtt = 24,
    kTagSyncForceRel = 25,
    kTagSyncLookahead = 26,
    kTagSyncScroll = 27,
    kTagAttackTime = 28,
    kTagReleaseTime = 29,
    kTagHoldOpenTime = 30,
    kTagHoldClosedTime = 31,
    kTagDelayAttTime = 32,
    kTagForceRelTime = 33,
    kTagLookaheadTime = 34,
    kTagScrollTime = 35,
    kTagAttackNotesMenu = 36,
    kTagReleaseNotesMenu = 37,
    kTagHoldOpenNotesMenu = 38,
    kTagHoldClosedNotesMenu = 39,
    kTagDelayAttNotesMenu = 40,
    kTagForceRelNotesMenu = 41,
    kTagLookaheadNotesMenu = 42,
    kTagScrollNotesMenu = 43,
    kTagAttackNotes = 44,
    kTagReleaseNotes = 45,
    kTagHoldOpenNotes = 46,
    kTagHoldClosedNotes = 47,
    kTagDelayAttNotes = 48,
    kTagForceRelNotes = 49,
    kTagLookaheadNotes = 50,
    kTagScrollNotes = 51,
    kTagNextPattern = 57,
    kTagPreviousPattern = 58,
    kTagUndo = 59,
    kTagRedo = 60,
    kTagPaste = 61,
    kTagThresholdsLocked = 62,
    kTagSideChainStatus = 63,
    kTagTimeBar = 64,
    kTagMaxGate = 65,
    kTagMinGate = 66,
    kTagMaxInput = 67,
    kTagMinInput = 68,
    kTagMaxOutput = 69,
    kTagMinOutput = 70,
    kTagHistoryMaxFirst = 1000, // + scope column 0..287
    kTagHistoryMinFirst = 2000, // + scope column 0..287
};

// Tags 0 to 51 are stored by the processor; 2, 7 and 10 among them carry no parameter.
constexpr int32_t kStoredParamCount = 52;
constexpr int32_t kScopeColumnCount = 288;

// Whether a tag names a parameter of the controller's list: every tag above but 2, 7 and 10,
// which keep their place among the stored values, and 52 to 56, which are unused.
constexpr bool hasParameter (int32_t tag)
{
    if (tag >= kTagHistoryMaxFirst && tag < kTagHistoryMaxFirst + kScopeColumnCount)
        return true;
    if (tag >= kTagHistoryMinFirst && tag < kTagHistoryMinFirst + kScopeColumnCount)
        return true;
    if (tag < 0 || tag > kTagMinOutput || tag == 2 || tag == 7 || tag == 10)
        return false;
    return tag < kStoredParamCount || tag >= kTagNextPattern;
}

} // namespace ParamIds
