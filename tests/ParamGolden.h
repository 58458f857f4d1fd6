// The designed start of every named parameter, written out once: its plain default in the
// range table, the normalized value that default stores, and the text a host shows for it.
// The unit tests hold the range table to it and the bundle tests the controller and the
// processor; a changed default is one row here.
#pragma once

#include "ParamIds.h"

#include <limits>
#include <string>

namespace ParamGolden
{

// For the parameters that have no slot in the range table.
inline constexpr float kNoSlot = std::numeric_limits<float>::quiet_NaN();

struct Row
{
    const char* title;
    int32_t tag;
    float plain;      // the range table's default, in the parameter's unit
    float normalized; // what the processor stores for it; may lie just outside 0..1
    const char* text; // the controller's text at the start
};

// "Range (tag 15)": how a test names a row.
inline std::string nameOf (const Row& row)
{
    return std::string (row.title) + " (tag " + std::to_string (row.tag) + ")";
}

// Normalized values rounded to six digits: the tests compare within 2e-6.
// clang-format off
inline constexpr Row kRows[] = {
    { "AB",                     ParamIds::kTagAB,                   0.f,      0.f,          "A"       },
    { "Bypass",                 ParamIds::kTagBypass,               0.f,      0.f,          "No"      },
    { "Monitor Trigger",        ParamIds::kTagMonitorTrigger,       0.f,      0.f,          "No"      },
    { "Suppress Clicks",        ParamIds::kTagSuppressClicks,       0.f,      0.f,          "No"      },
    { "Link Channels",          ParamIds::kTagLinkChannels,         1.f,      1.f,          "Yes"     },
    { "Duck",                   ParamIds::kTagDuck,                 0.f,      0.f,          "No"      },
    { "Attack Shape",           ParamIds::kTagAttackShape,          1.f,      0.333333f,    "S-Curve" },
    { "Release Shape",          ParamIds::kTagReleaseShape,         1.f,      0.333333f,    "S-Curve" },
    { "Output Gain",            ParamIds::kTagOutputGain,           0.f,      0.5f,         "0.0"     },
    { "Trigger Level",          ParamIds::kTagTriggerLevel,         0.f,      0.25f,        "0.0"     },
    { "Attack Thresh",          ParamIds::kTagAttackThresh,         -20.f,    0.666667f,    "-20.0"   },
    { "Release Thresh",         ParamIds::kTagReleaseThresh,        -20.f,    0.666667f,    "-20.0"   },
    { "Range",                  ParamIds::kTagRange,                -60.f,    0.5f,         "-60.0"   },
    { "Lo-Cut Freq",            ParamIds::kTagLoCutFreq,            9.9f,     0.f,          "off"     },
    { "Hi-Cut Freq",            ParamIds::kTagHiCutFreq,            20000.5f, 1.0000026f,   "off"     }, // above the range
    { "Beat Skip",              ParamIds::kTagBeatSkip,             0.f,      0.f,          "off"     },
    { "Skip Pattern",           ParamIds::kTagSkipPattern,          574.f,    0.574575f,    "574"     },
    { "Sync Attack",            ParamIds::kTagSyncAttack,           0.f,      0.f,          "No"      },
    { "Sync Release",           ParamIds::kTagSyncRelease,          0.f,      0.f,          "No"      },
    { "Sync Hold Open",         ParamIds::kTagSyncHoldOpen,         0.f,      0.f,          "No"      },
    { "Sync Hold Closed",       ParamIds::kTagSyncHoldClosed,       0.f,      0.f,          "No"      },
    { "Sync Delay Att",         ParamIds::kTagSyncDelayAtt,         0.f,      0.f,          "No"      },
    { "Sync Force Rel",         ParamIds::kTagSyncForceRel,         0.f,      0.f,          "No"      },
    { "Sync Lookahead",         ParamIds::kTagSyncLookahead,        0.f,      0.f,          "No"      },
    { "Sync Scroll",            ParamIds::kTagSyncScroll,           0.f,      0.f,          "No"      },
    { "Attack Time",            ParamIds::kTagAttackTime,           10.f,     0.298614f,    "10.0"    },
    { "Release Time",           ParamIds::kTagReleaseTime,          50.f,     0.473408f,    "50.0"    },
    { "Hold Open Time",         ParamIds::kTagHoldOpenTime,         35.f,     0.514689f,    "35.0"    },
    { "Hold Closed Time",       ParamIds::kTagHoldClosedTime,       0.f,      0.f,          "off"     },
    { "Delay Att Time",         ParamIds::kTagDelayAttTime,         0.f,      -0.00144233f, "off"     }, // below the range
    { "Force Rel Time",         ParamIds::kTagForceRelTime,         10.f,     0.f,          "off"     },
    { "Lookahead Time",         ParamIds::kTagLookaheadTime,        0.f,      0.f,          "off"     },
    { "Scroll Time",            ParamIds::kTagScrollTime,           4.f,      0.632718f,    "4.00"    },
    { "Attack Notes Menu",      ParamIds::kTagAttackNotesMenu,      11.f,     0.55f,        "1/8"     },
    { "Release Notes Menu",     ParamIds::kTagReleaseNotesMenu,     11.f,     0.55f,        "1/8"     },
    { "Hold Open Notes Menu",   ParamIds::kTagHoldOpenNotesMenu,    5.f,      0.25f,        "1/32"    },
    { "Hold Closed Notes Menu", ParamIds::kTagHoldClosedNotesMenu,  0.f,      0.f,          "off"     },
    { "Delay Att Notes Menu",   ParamIds::kTagDelayAttNotesMenu,    0.f,      0.f,          "off"     },
    { "Force Rel Notes Menu",   ParamIds::kTagForceRelNotesMenu,    0.f,      0.f,          "off"     },
    { "Lookahead Notes Menu",   ParamIds::kTagLookaheadNotesMenu,   0.f,      0.f,          "off"     },
    { "Scroll Notes Menu",      ParamIds::kTagScrollNotesMenu,      12.f,     0.666667f,    "1/1"     },
    { "Attack Notes",           ParamIds::kTagAttackNotes,          11.f,     0.55f,        "1/8"     },
    { "Release Notes",          ParamIds::kTagReleaseNotes,         11.f,     0.55f,        "1/8"     },
    { "Hold Open Notes",        ParamIds::kTagHoldOpenNotes,        5.f,      0.25f,        "1/32"    },
    { "Hold Closed Notes",      ParamIds::kTagHoldClosedNotes,      0.f,      0.f,          "off"     },
    { "Delay Att Notes",        ParamIds::kTagDelayAttNotes,        0.f,      0.f,          "off"     },
    { "Force Rel Notes",        ParamIds::kTagForceRelNotes,        0.f,      0.f,          "off"     },
    { "Lookahead Notes",        ParamIds::kTagLookaheadNotes,       0.f,      0.f,          "off"     },
    { "Scroll Notes",           ParamIds::kTagScrollNotes,          12.f,     0.666667f,    "1/1"     },
    { "Next Pattern",           ParamIds::kTagNextPattern,          kNoSlot,  0.f,          "Off"     },
    { "Previous Pattern",       ParamIds::kTagPreviousPattern,      kNoSlot,  0.f,          "Off"     },
    { "Undo",                   ParamIds::kTagUndo,                 kNoSlot,  0.f,          "Off"     },
    { "Redo",                   ParamIds::kTagRedo,                 kNoSlot,  0.f,          "Off"     },
    { "Paste",                  ParamIds::kTagPaste,                kNoSlot,  0.f,          "Off"     },
    { "Thresholds Locked",      ParamIds::kTagThresholdsLocked,     kNoSlot,  1.f,          "On"      },
    { "Side Chain Status",      ParamIds::kTagSideChainStatus,      kNoSlot,  0.f,          "Off"     },
    { "Time Bar",               ParamIds::kTagTimeBar,              kNoSlot,  0.f,          "0.0000"  },
    { "Max Gate",               ParamIds::kTagMaxGate,              kNoSlot,  0.f,          "0.0000"  },
    { "Min Gate",               ParamIds::kTagMinGate,              kNoSlot,  0.f,          "0.0000"  },
    { "Max Input",              ParamIds::kTagMaxInput,             kNoSlot,  0.f,          "0.0000"  },
    { "Min Input",              ParamIds::kTagMinInput,             kNoSlot,  0.f,          "0.0000"  },
    { "Max Output",             ParamIds::kTagMaxOutput,            kNoSlot,  0.f,          "0.0000"  },
    { "Min Output",             ParamIds::kTagMinOutput,            kNoSlot,  0.f,          "0.0000"  },
};
// clang-format on

// The stored parameters (tags 0 to 51 but 2, 7 and 10) have a slot in the range table.
inline constexpr bool hasSlot (const Row& row)
{
    return row.tag < ParamIds::kStoredParamCount;
}

// The golden row of a tag; null for a tag without one.
inline const Row* rowOf (int32_t tag)
{
    for (const Row& row : kRows)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

} // namespace ParamGolden
