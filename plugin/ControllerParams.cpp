// The host's parameter list: the named rows in host order, then the scope's history columns.
#include "EffController.h"
#include "ParamIds.h"
#include "ParamSteps.h"
#include "genParameter.h"

#include <cstdio>
#include <new>
#include <span>

using namespace ParamIds;

namespace MyCompanyName
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// These short aliases keep the table's flag column readable.
constexpr int32 kAuto = ParameterInfo::kCanAutomate;
constexpr int32 kReadOnly = ParameterInfo::kIsReadOnly;
constexpr int32 kHidden = ParameterInfo::kIsHidden;
constexpr int32 kBypass = ParameterInfo::kIsBypass;

using MenuBuilder = StringListParameter* (*)(int32 flags, int32 tag, const char8* title);

// The row's kind decides which constructor makeRow uses and which of ParamRow's optional fields it
// reads.
enum class RowKind
{
    kList,  // list parameter with the row's entries
    kMenu,  // note-value list parameter from its builder
    kGen,   // genParameter with range-table texts
    kPlain, // the SDK's own parameter
};

// Each row describes one host parameter. The fields after `flags` are used only by the kinds named
// beside them.
struct ParamRow
{
    RowKind kind;
    int32 tag;
    const char* title;
    int32 flags;
    // For kList these are the list's texts. For kMenu they serve only to count steps, because the
    // builder makes the texts itself.
    std::span<const char* const> entries{};
    MenuBuilder menu = nullptr;
    // toText and fromText are read only for kGen rows.
    ToTextFunc toText = nullptr;
    FromTextFunc fromText = nullptr;
    // steps and defaultValue are read only for kPlain rows. List and menu rows take their default
    // from slotStartValue instead.
    int32 steps = 0;
    double defaultValue = 0.;
};

// Each entry's index is its step, so a list of n entries has n − 1 steps; for example, kShapes has
// 3.
constexpr const char* kAOrB[] = {"A", "B"};
constexpr const char* kNoYes[] = {"No", "Yes"};
constexpr const char* kShapes[] = {"Linear", "S-Curve", "Arched", "Scooped"};

constexpr ParamRow list (int32 tag, const char* title, int32 flags,
                         std::span<const char* const> entries)
{
    // The remaining members keep their defaults: no builder, no text functions, 0 steps.
    return {RowKind::kList, tag, title, flags, entries};
}

// The builder makes the menu; its entries are named here too, for the step-count check.
constexpr ParamRow menu (int32 tag, const char* title, int32 flags, MenuBuilder builder,
                         std::span<const char* const> entries)
{
    return {RowKind::kMenu, tag, title, flags, entries, builder};
}

constexpr ParamRow gen (int32 tag, const char* title, int32 flags, ToTextFunc toText,
                        FromTextFunc fromText = parsePlain)
{
    // fromText is parsePlain unless the row names another; the Beat Skip row passes parsePercent.
    return {RowKind::kGen, tag, title, flags, {}, nullptr, toText, fromText};
}

constexpr ParamRow plain (int32 tag, const char* title, int32 flags, int32 steps,
                          double defaultValue)
{
    return {RowKind::kPlain, tag, title, flags, {}, nullptr, nullptr, nullptr, steps, defaultValue};
}

// clang-format off
constexpr ParamRow namedParams[] = {
    list  (kTagAB,                  "AB",                     kAuto,              kAOrB),
    list  (kTagBypass,              "Bypass",                 kAuto | kBypass,    kNoYes),
    list  (kTagMonitorTrigger,      "Monitor Trigger",        kAuto,              kNoYes),
    plain (kTagSideChainStatus,     "Side Chain Status",      kReadOnly,          1, 0.),
    plain (kTagThresholdsLocked,    "Thresholds Locked",      kReadOnly,          1, 1.),
    list  (kTagSyncLookahead,       "Sync Lookahead",         kAuto,              kNoYes),
    gen   (kTagLookaheadTime,       "Lookahead Time",         kAuto,              formatTimeOrOff),
    menu  (kTagLookaheadNotesMenu,  "Lookahead Notes Menu",   kAuto,              makeNoteValueMenuWithOff, noteValueNamesWithOff),
    gen   (kTagLookaheadNotes,      "Lookahead Notes",        kAuto,              formatNoteValueOrOff),
    list  (kTagSyncScroll,          "Sync Scroll",            kAuto,              kNoYes),
    gen   (kTagScrollTime,          "Scroll Time",            kAuto,              formatTwoDecimals),
    menu  (kTagScrollNotesMenu,     "Scroll Notes Menu",      kAuto,              makeScrollNoteValueMenu,  scrollNoteValueNames),
    gen   (kTagScrollNotes,         "Scroll Notes",           kAuto,              formatScrollNoteValue),
    list  (kTagSuppressClicks,      "Suppress Clicks",        kAuto,              kNoYes),
    list  (kTagLinkChannels,        "Link Channels",          kAuto,              kNoYes),
    list  (kTagDuck,                "Duck",                   kAuto,              kNoYes),
    gen   (kTagTriggerLevel,        "Trigger Level",          kAuto,              formatOneDecimal),
    gen   (kTagLoCutFreq,           "Lo-Cut Freq",            kAuto,              formatLoCut),
    gen   (kTagHiCutFreq,           "Hi-Cut Freq",            kAuto,              formatHiCut),
    gen   (kTagAttackThresh,        "Attack Thresh",          kAuto,              formatOneDecimal),
    gen   (kTagReleaseThresh,       "Release Thresh",         kAuto,              formatOneDecimal),
    list  (kTagAttackShape,         "Attack Shape",           kAuto,              kShapes),
    list  (kTagReleaseShape,        "Release Shape",          kAuto,              kShapes),
    gen   (kTagRange,               "Range",                  kAuto,              formatOneDecimal),
    list  (kTagSyncAttack,          "Sync Attack",            kAuto,              kNoYes),
    gen   (kTagAttackTime,          "Attack Time",            kAuto,              formatTime),
    menu  (kTagAttackNotesMenu,     "Attack Notes Menu",      kAuto | kHidden,    makeNoteValueMenu,        noteValueNames),
    gen   (kTagAttackNotes,         "Attack Notes",           kAuto,              formatNoteValue),
    list  (kTagSyncRelease,         "Sync Release",           kAuto,              kNoYes),
    gen   (kTagReleaseTime,         "Release Time",           kAuto,              formatTime),
    menu  (kTagReleaseNotesMenu,    "Release Notes Menu",     kAuto | kHidden,    makeNoteValueMenu,        noteValueNames),
    gen   (kTagReleaseNotes,        "Release Notes",          kAuto,              formatNoteValue),
    list  (kTagSyncHoldOpen,        "Sync Hold Open",         kAuto,              kNoYes),
    gen   (kTagHoldOpenTime,        "Hold Open Time",         kAuto,              formatTime),
    menu  (kTagHoldOpenNotesMenu,   "Hold Open Notes Menu",   kAuto | kHidden,    makeNoteValueMenu,        noteValueNames),
    gen   (kTagHoldOpenNotes,       "Hold Open Notes",        kAuto,              formatNoteValue),
    list  (kTagSyncHoldClosed,      "Sync Hold Closed",       kAuto,              kNoYes),
    gen   (kTagHoldClosedTime,      "Hold Closed Time",       kAuto,              formatTimeOrOff),
    menu  (kTagHoldClosedNotesMenu, "Hold Closed Notes Menu", kAuto | kHidden,    makeNoteValueMenuWithOff, noteValueNamesWithOff),
    gen   (kTagHoldClosedNotes,     "Hold Closed Notes",      kAuto,              formatNoteValueOrOff),
    list  (kTagSyncDelayAtt,        "Sync Delay Att",         kAuto,              kNoYes),
    gen   (kTagDelayAttTime,        "Delay Att Time",         kAuto,              formatTimeOrOff),
    menu  (kTagDelayAttNotesMenu,   "Delay Att Notes Menu",   kAuto | kHidden,    makeNoteValueMenuWithOff, noteValueNamesWithOff),
    gen   (kTagDelayAttNotes,       "Delay Att Notes",        kAuto,              formatNoteValueOrOff),
    list  (kTagSyncForceRel,        "Sync Force Rel",         kAuto,              kNoYes),
    gen   (kTagForceRelTime,        "Force Rel Time",         kAuto,              formatTimeOrOff),
    menu  (kTagForceRelNotesMenu,   "Force Rel Notes Menu",   kAuto | kHidden,    makeNoteValueMenuWithOff, noteValueNamesWithOff),
    gen   (kTagForceRelNotes,       "Force Rel Notes",        kAuto,              formatNoteValueOrOff),
    gen   (kTagBeatSkip,            "Beat Skip",              kAuto,              formatPercentOrOff, parsePercent),
    gen   (kTagSkipPattern,         "Skip Pattern",           kAuto,              formatWhole),
    gen   (kTagOutputGain,          "Output Gain",            kAuto,              formatOneDecimal),
    plain (kTagNextPattern,         "Next Pattern",           kAuto | kHidden,    1, 0.),
    plain (kTagPreviousPattern,     "Previous Pattern",       kAuto | kHidden,    1, 0.),
    plain (kTagUndo,                "Undo",                   kAuto | kHidden,    1, 0.),
    plain (kTagRedo,                "Redo",                   kAuto | kHidden,    1, 0.),
    plain (kTagPaste,               "Paste",                  kAuto | kHidden,    1, 0.),
    plain (kTagMaxGate,             "Max Gate",               kReadOnly | kHidden, 0, 0.),
    plain (kTagMinGate,             "Min Gate",               kReadOnly | kHidden, 0, 0.),
    plain (kTagMinInput,            "Min Input",              kReadOnly | kHidden, 0, 0.),
    plain (kTagMaxInput,            "Max Input",              kReadOnly | kHidden, 0, 0.),
    plain (kTagMinOutput,           "Min Output",             kReadOnly | kHidden, 0, 0.),
    plain (kTagMaxOutput,           "Max Output",             kReadOnly | kHidden, 0, 0.),
    plain (kTagTimeBar,             "Time Bar",               kReadOnly | kHidden, 0, 0.),
};
// clang-format on

static_assert (std::size (namedParams) == EffController::kNamedParamCount);

// The processor quantises stepped values with the step counts of ParamSteps: they must be the
// lists' own.
constexpr bool stepsAgreeWithTheProcessor()
{
    for (const auto& row : namedParams)
    {
        // Gen and plain rows count as 0 steps here, and list and menu rows as their entry count
        // minus one. The two-entry kNoYes lists, for example, give 1.
        int32 steps = 0;
        if (row.kind == RowKind::kList || row.kind == RowKind::kMenu)
            steps = static_cast<int32> (row.entries.size()) - 1;
        // Only tags below kStoredParamCount are compared with ParamSteps; rows above that limit
        // are not checked.
        if (row.tag < kStoredParamCount && steps != ParamSteps::stepCount (row.tag))
            return false;
    }
    return true;
}
static_assert (stepsAgreeWithTheProcessor());

// The named rows are exactly the tags below the scope's that carry a parameter.
constexpr bool rowsAreTheTagsWithAParameter()
{
    // Every tag below the first history tag that carries a parameter is counted. Together with the
    // row test below, this ties the table to hasParameter.
    int32 count = 0;
    for (int32 tag = 0; tag < kTagHistoryMaxFirst; ++tag)
        count += hasParameter (tag) ? 1 : 0;
    // A row whose tag carries no parameter, or that reaches into the history tags, fails the
    // check.
    for (const auto& row : namedParams)
        if (!hasParameter (row.tag) || row.tag >= kTagHistoryMaxFirst)
            return false;
    return count == EffController::kNamedParamCount;
}
static_assert (rowsAreTheTagsWithAParameter());
// Each scope column adds two history parameters, a max and a min, after the named rows.
static_assert (EffController::kNamedParamCount + 2 * kScopeColumnCount ==
               EffController::kParamCount);

// The value a list or note menu starts at, and what a host's reset to default restores: the
// processor's own start value for the slot.
void startAtSlotDefault (Parameter* p, int32 tag)
{
    // Both the default and the current value are set from the same start value, so the first state
    // and a host's reset agree with the processor.
    auto start = slotStartValue (tag);
    p->getInfo().defaultNormalizedValue = start;
    p->setNormalized (start);
}

Parameter* makeRow (const ParamRow& row)
{
    switch (row.kind)
    {
    case RowKind::kList:
    case RowKind::kMenu:
    {
        // List rows are built from their own entries, menu rows by their builder; either can give
        // null, which is checked below.
        auto* p = row.kind == RowKind::kList
                      ? makeListParameter (row.flags, row.tag, row.title, row.entries.data(),
                                           static_cast<int32> (row.entries.size()))
                      : row.menu (row.flags, row.tag, row.title);
        if (p)
            startAtSlotDefault (p, row.tag);
        return p;
    }
    case RowKind::kGen:
        // With nothrow, a failed allocation gives null instead of throwing, and the caller treats
        // null as failure.
        return new (std::nothrow)
            genParameter (row.flags, row.tag, row.title, row.toText, row.fromText);
    case RowKind::kPlain:
    {
        // Plain rows get a zeroed ParameterInfo with the title widened into the host's field. A
        // stepCount of 1 gives a two-state switch and 0 a continuous value.
        ParameterInfo info{};
        widenText (row.title, reinterpret_cast<TextUnit*> (info.title), kHostTextUnits);
        info.id = static_cast<ParamID> (row.tag);
        info.stepCount = row.steps;
        info.defaultNormalizedValue = row.defaultValue;
        info.flags = row.flags;
        info.unitId = kRootUnitId;
        return new (std::nothrow) Parameter (info);
    }
    }
    // This is reached only for a kind outside the enum, and null makes buildParameters fail.
    return nullptr;
}

// The title comes from the format and the column number; for example, "~Max %03d Vu" with column 7
// gives "~Max 007 Vu". The tag is handed in as the first history tag plus the column, so each
// kind's tags are contiguous.
Parameter* makeHistoryParameter (const char* format, int32 column, int32 tag)
{
    char title[32];
    std::snprintf (title, sizeof (title), format, static_cast<int> (column));
    ParameterInfo info{};
    widenText (title, reinterpret_cast<TextUnit*> (info.title), kHostTextUnits);
    info.id = static_cast<ParamID> (tag);
    // History parameters are read-only and hidden, so the host neither shows nor automates them.
    info.flags = kReadOnly | kHidden;
    info.unitId = kRootUnitId;
    return new (std::nothrow) Parameter (info);
}

} // namespace

bool EffController::buildParameters()
{
    // The container takes ownership of each parameter it is handed; the list is complete or
    // empty, never half built.
    auto add = [this] (Parameter* p)
    {
        // A null from a failed allocation or builder stops the build at that parameter.
        if (!p)
            return false;
        parameters.addParameter (p);
        return true;
    };
    // Any exception thrown while building or adding parameters becomes a false result instead of
    // leaving this method.
    try
    {
        // The named rows are added in table order, which is the order the host lists them in.
        for (const auto& row : namedParams)
            if (!add (makeRow (row)))
                return false;
        for (int32 c = 0; c < kScopeColumnCount; ++c)
        {
            // The max and min of each column alternate in the host's list. With ||, the min is not
            // built when the max fails.
            if (!add (makeHistoryParameter ("~Max %03d Vu", c, kTagHistoryMaxFirst + c)) ||
                !add (makeHistoryParameter ("~Min %03d Vu", c, kTagHistoryMinFirst + c)))
                return false;
        }
    }
    catch (...)
    {
        return false;
    }
    return true;
}

} // namespace MyCompanyName
