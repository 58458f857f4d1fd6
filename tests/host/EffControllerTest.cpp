// The edit controller through the built bundle: its parameter list, value texts and parsing,
// MIDI mapping, component and controller state, interfaces and latency restarts.
#include "CommaLocale.h"
#include "ControllerFixture.h"
#include "ParamGolden.h"
#include "ParamIds.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ControllerTests;
using namespace ParamIds;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The count is the 63 named parameters (indices 0 to 62) plus two read-only meters per slot,
// interleaved from index 63: index 63 + 2k carries tag 1000 + k and index 64 + 2k carries tag 2000
// + k. Slot 287 ends at index 638, so 63 + 2 × 288 = 639.
constexpr int32 kCount = 639;
constexpr int32 kAuto = ParameterInfo::kCanAutomate;
constexpr int32 kReadOnly = ParameterInfo::kIsReadOnly;
constexpr int32 kHidden = ParameterInfo::kIsHidden;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

using ControllerTest = ControllerFixture;

// Lays the floats out as their raw bytes, four per value, so 102 floats make a 408-byte component
// state. On a little-endian machine this is the layout the processor writes.
std::vector<uint8_t> stateBytes (const std::vector<float>& values)
{
    std::vector<uint8_t> bytes (values.size() * 4);
    std::memcpy (bytes.data(), values.data(), bytes.size()); // little-endian machine
    return bytes;
}

// Feeds a byte image to the controller the way a host hands over the processor's state, through an
// IBStream.
tresult loadComponentState (IEditController* controller, const std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    int32 written = 0;
    stream.write (const_cast<uint8_t*> (bytes.data()), static_cast<int32> (bytes.size()), &written);
    // Writing leaves the stream's position at its end, so it is rewound first. Otherwise
    // setComponentState would read from the end and find nothing.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    return controller->setComponentState (&stream);
}

// Records restart requests with the thread that made them.
class ThreadRecordingHandler : public IComponentHandler
{
public:
    // One restart request: the flags the controller passed and the thread that called.
    struct Restart
    {
        int32 flags;
        std::thread::id thread;
    };
    // Returns a copy taken under the lock, so a test can inspect it while another thread may still
    // be appending.
    std::vector<Restart> restarts() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    tresult PLUGIN_API beginEdit (ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (ParamID) override { return kResultOk; }
    // The lock is needed because these tests call the controller from a second thread as well as
    // the test thread.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        log.push_back ({flags, std::this_thread::get_id()});
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, IComponentHandler::iid) ||
            FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The handler lives on the test's stack, so reference counting is a no-op that keeps it alive
    // for as long as the test holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    mutable std::mutex mutex;
    std::vector<Restart> log;
};

} // namespace

// Checks a sample of rows at fixed indices and then every row. The index gaps in the table are
// rows not sampled, not missing indices.
TEST_F (ControllerTest, parameterListInHostOrder)
{
    ASSERT_EQ (controller->getParameterCount(), kCount);

    struct Row
    {
        int32 index;
        ParamID tag;
        const char* title;
        int32 flags;
        int32 steps;
    };
    const Row rows[] = {
        {0, 0, "AB", kAuto, 1},
        {1, 1, "Bypass", kAuto | ParameterInfo::kIsBypass, 1},
        {3, 63, "Side Chain Status", kReadOnly, 1},
        {4, 62, "Thresholds Locked", kReadOnly, 1},
        {5, 26, "Sync Lookahead", kAuto, 1},
        {6, 34, "Lookahead Time", kAuto, 0},
        {7, 42, "Lookahead Notes Menu", kAuto, 19},
        {8, 50, "Lookahead Notes", kAuto, 0},
        {9, 27, "Sync Scroll", kAuto, 1},
        {10, 35, "Scroll Time", kAuto, 0},
        {11, 43, "Scroll Notes Menu", kAuto, 18},
        {12, 51, "Scroll Notes", kAuto, 0},
        {14, 5, "Link Channels", kAuto, 1},
        {17, 16, "Lo-Cut Freq", kAuto, 0},
        {18, 17, "Hi-Cut Freq", kAuto, 0},
        {20, 14, "Release Thresh", kAuto, 0},
        {21, 8, "Attack Shape", kAuto, 3},
        {26, 36, "Attack Notes Menu", kAuto | kHidden, 20},
        {38, 39, "Hold Closed Notes Menu", kAuto | kHidden, 19},
        {41, 32, "Delay Att Time", kAuto, 0},
        {48, 18, "Beat Skip", kAuto, 0},
        {49, 19, "Skip Pattern", kAuto, 0},
        {50, 11, "Output Gain", kAuto, 0},
        {51, 57, "Next Pattern", kAuto | kHidden, 1},
        {52, 58, "Previous Pattern", kAuto | kHidden, 1},
        {53, 59, "Undo", kAuto | kHidden, 1},
        {54, 60, "Redo", kAuto | kHidden, 1},
        {55, 61, "Paste", kAuto | kHidden, 1},
        {56, 65, "Max Gate", kReadOnly | kHidden, 0},
        {58, 68, "Min Input", kReadOnly | kHidden, 0},
        {62, 64, "Time Bar", kReadOnly | kHidden, 0},
        {63, 1000, "~Max 000 Vu", kReadOnly | kHidden, 0},
        {64, 2000, "~Min 000 Vu", kReadOnly | kHidden, 0},
        {77, 1007, "~Max 007 Vu", kReadOnly | kHidden, 0},
        {637, 1287, "~Max 287 Vu", kReadOnly | kHidden, 0},
        {638, 2287, "~Min 287 Vu", kReadOnly | kHidden, 0},
    };
    for (const auto& row : rows)
    {
        ParameterInfo info{};
        // ASSERT rather than EXPECT, because the following field checks would read an unfilled
        // info.
        ASSERT_EQ (controller->getParameterInfo (row.index, info), kResultTrue) << row.index;
        EXPECT_EQ (info.id, row.tag) << row.index;
        EXPECT_EQ (narrow (info.title), row.title) << row.index;
        EXPECT_EQ (info.flags, row.flags) << row.title;
        EXPECT_EQ (info.stepCount, row.steps) << row.title;
    }

    // Every row: a unique tag, no list flag, root unit, no units or short title, and a start
    // value equal to the default that a host's reset goes back to.
    std::set<ParamID> tags;
    for (int32 i = 0; i < kCount; ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultTrue);
        EXPECT_TRUE (tags.insert (info.id).second) << "tag " << info.id << " twice";
        EXPECT_TRUE (hasParameter (static_cast<int32_t> (info.id))) << info.id;
        EXPECT_EQ (info.flags & ParameterInfo::kIsList, 0) << narrow (info.title);
        EXPECT_EQ (info.unitId, kRootUnitId);
        EXPECT_EQ (info.units[0], 0);
        EXPECT_EQ (info.shortTitle[0], 0);
        EXPECT_FALSE (narrow (info.title).empty());
        EXPECT_GE (info.defaultNormalizedValue, 0.);
        EXPECT_LE (info.defaultNormalizedValue, 1.);
        // The controller's current value right after setup must equal the advertised default, so a
        // host's reset is a no-op at start.
        EXPECT_EQ (controller->getParamNormalized (info.id), info.defaultNormalizedValue)
            << narrow (info.title);
    }

    // Out-of-range indices must fail and leave the caller's struct alone; the id preset to 4242
    // shows whether anything was written.
    ParameterInfo untouched{};
    untouched.id = 4242;
    // The indices cover both signs and both integer extremes, so a check that only tests the upper
    // bound, or casts to unsigned, would be caught.
    for (int32 index : {-1, kCount, kCount + 1, INT_MAX, INT_MIN})
    {
        EXPECT_EQ (controller->getParameterInfo (index, untouched), kResultFalse) << index;
        EXPECT_EQ (untouched.id, 4242u);
    }
    // Tags that carry no parameter.
    Steinberg::Vst::String128 string{};
    // Tags in the gaps of the tag space: between named tags, just below and just past each run of
    // meter tags (999, 1288, 1999, 2288), and the largest ParamID.
    for (ParamID tag : {2u, 7u, 10u, 52u, 56u, 71u, 999u, 1288u, 1999u, 2288u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE (hasParameter (static_cast<int32_t> (tag))) << tag;
        EXPECT_EQ (controller->getParamStringByValue (tag, 0.5, string), kResultFalse) << tag;
        EXPECT_EQ (controller->setParamNormalized (tag, 0.5), kResultFalse) << tag;
    }
}

TEST_F (ControllerTest, aSecondInitializeAddsNothing)
{
    // Initialize must refuse a second call instead of registering the parameters again. The
    // unchanged count of 639 shows nothing was appended.
    EXPECT_EQ (controller->initialize (&*host), kResultFalse);
    EXPECT_EQ (controller->getParameterCount(), kCount);
}

TEST_F (ControllerTest, startOfEveryParameter)
{
    // Lists and genParameters default to the processor's start value of their slot, within the
    // 0..1 a host takes; their start text is the one the golden row shows.
    std::map<ParamID, ParameterInfo> infos;
    for (int32 i = 0; i < kCount; ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultTrue);
        infos[info.id] = info;
    }
    for (const ParamGolden::Row& row : ParamGolden::kRows)
    {
        const std::string name = ParamGolden::nameOf (row);
        auto found = infos.find (static_cast<ParamID> (row.tag));
        ASSERT_NE (found, infos.end()) << name;
        EXPECT_EQ (narrow (found->second.title), row.title) << name;
        // Golden values may lie outside 0..1, so they are clamped before comparison. The 2e-6
        // tolerance absorbs the float-to-double difference.
        EXPECT_NEAR (found->second.defaultNormalizedValue, std::clamp (row.normalized, 0.f, 1.f),
                     2e-6)
            << name;
        EXPECT_EQ (currentText (found->first), row.text) << name;
    }
    // Ties the golden table to the 63 named rows, so a new named parameter without a golden row
    // fails here.
    EXPECT_EQ (std::size (ParamGolden::kRows), 63u) << "every named parameter has a golden row";

    // A host's reset to default lands where the processor starts, not at the top of the range.
    for (int32 i = 0; i < 63; ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultTrue);
        // Compares texts rather than numbers: the default, shown as text, must read as the current
        // start text.
        EXPECT_EQ (text (info.id, info.defaultNormalizedValue), currentText (info.id))
            << narrow (info.title);
    }
}

TEST_F (ControllerTest, valueTexts)
{
    struct Case
    {
        ParamID tag;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {13, 0.5, "-30.0"}, // formatOneDecimal
        {19, 1.0, "999"},   // formatWhole
        {35, 0.0, "0.25"},  // formatTwoDecimals
        {28, 1.0, "3000"},  // formatTime
        {28, 0.0, "0.01"},
        {32, 0.0, "off"}, // formatTimeOrOff
        {34, 1.0, "1000"},
        {16, 0.0, "off"}, // formatLoCut
        {16, 1.0, "20000"},
        {17, 1.0, "off"}, // formatHiCut
        {17, 0.0, "10"},
        {18, 0.5, "50"},    // formatPercentOrOff
        {44, 0.0, "1/128"}, // formatNoteValue
        {45, 1.0, "1/1"},
        {47, 0.0, "off"}, // formatNoteValueOrOff
        {50, 1.0, "1/1"},
        {51, 0.0, "1/16"}, // formatScrollNoteValue
        {51, 1.0, "4/1"},
        {0, 1.0, "B"}, // lists
        {8, 1.0, "Scooped"},
        {36, 0.0, "1/128"}, // the three note menus
        {39, 0.0, "off"},
        {42, 1.0, "1/1"},
        {43, 0.0, "1/16"},
        {43, 1.0, "4/1"},
        // Out-of-range values: lists and the SDK's parameters within 0..1 first.
        {0, kNaN, "A"},
        {0, 1e300, "B"},
        {8, -3.0, "Linear"},
        {36, kNaN, "1/128"},
        {63, kNaN, "Off"},
        {17, kNaN, "off"},
        {32, kNaN, "off"},
    };
    // text() is the fixture's wrapper around getParamStringByValue; each case pairs one formatter
    // or list with a value at an end, a midpoint or out of range.
    for (const auto& c : cases)
        EXPECT_EQ (text (c.tag, c.value), c.text) << "tag " << c.tag << " at " << c.value;

    // Any value gives a terminated text within the host's string.
    for (ParamID tag : {kTagOutputGain, kTagSkipPattern, kTagAttackTime, kTagScrollTime,
                        kTagAttackNotes, kTagHistoryMaxFirst})
        for (double v : {1e300, -1e300, kNaN, std::numeric_limits<double>::infinity()})
        {
            Steinberg::Vst::String128 string;
            // Prefilling with '#' means a zero left by initialization cannot pass for a
            // terminator. The length check only passes if the controller wrote one within the 128
            // units.
            std::fill (std::begin (string), std::end (string), TChar ('#'));
            ASSERT_EQ (controller->getParamStringByValue (tag, v, string), kResultTrue);
            EXPECT_LT (std::char_traits<TChar>::length (string), 128u) << tag << " at " << v;
        }
    // A null buffer is refused with kResultFalse.
    EXPECT_EQ (controller->getParamStringByValue (kTagOutputGain, 0.5, nullptr), kResultFalse);
}

TEST_F (ControllerTest, typedTexts)
{
    struct Case
    {
        ParamID tag;
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {13, "-30", true, 0.5},
        {13, "10", true, 1.}, // beyond either end of the range: that end
        {13, "12.25", true, 1.},
        {12, "-20.5", true, 0.},
        {18, "50", true, 0.5},
        {18, "50 %", true, 0.5},
        {11, "2,5", true, 42.5 / 80.},
        {11, "gain +6 dB", true, 46. / 80.},
        {16, "0", true, 1e-6}, // at the pole of the law: just inside the "off" end
        {16, "-100", true, 1e-6},
        {16, "off", true, 0.}, // as shown
        {17, "off", true, 1.},
        {16, "5 kHz", true, std::log (5000. / 9.9) / std::log (20000.1 / 9.9)},
        {44, "1/16", true, 8. / 20.}, // a note value, not an index
        {44, "1/8 dotted", true, 13. / 20.},
        {36, "1/8 dotted", true, 13. / 20.}, // the menus read note values the same way
        {3, "Yes", true, 1.},
        {62, "On", true, 1.}, // the SDK's switches show "On" and "Off"
        {62, "Off", true, 0.},
        {6, "Yes", true, 1.}, // lists compare whole entries
        {8, "Arched", true, 2. / 3.},
        {36, "1/4", true, 14. / 20.},
        {57, "1", true, 1.}, // the SDK's plain parameters
        {57, "0.25", true, 0.25},
        {62, "5", true, 1.},
        {63, "-3", true, 0.},
        {63, "1e30", true, 1.},
        {13, "nan", false, 0.},
        {13, "inf", false, 0.},
        {13, "0x10", false, 0.},
        {13, "words", false, 0.},
        {13, "off", false, 0.}, // shown nowhere on this one
        {6, "yes", false, 0.},
        {44, "1/5", false, 0.}, // no such note value
        {57, "nan", false, 0.},
        {2, "5", false, 0.}, // no parameter
    };
    for (const auto& c : cases)
    {
        // -7 lies outside any normalized value, so a rejected text can be shown to leave the
        // output untouched.
        ParamValue value = -7.;
        auto typed = wide (c.text);
        // Attack Thresh maps dB as (dB + 60) / 60. For example, "-30" gives 30 / 60 = 0.5, and
        // "10" lies past the top, so it gives the top end, 1.
        auto result = controller->getParamValueByString (c.tag, typed.data(), value);
        EXPECT_EQ (result == kResultTrue, c.accepted) << c.text << " into " << c.tag;
        if (c.accepted)
            EXPECT_NEAR (value, c.value, 1e-6) << c.text << " into " << c.tag;
        else
            EXPECT_EQ (value, -7.) << c.text << " into " << c.tag;
    }

    ParamValue value = -7.;
    EXPECT_EQ (controller->getParamValueByString (kTagAttackThresh, nullptr, value), kResultFalse);
    // Only the first 128 units of a host's text are read.
    std::basic_string<TChar> longText (128, TChar ('x'));
    longText += wide ("12");
    EXPECT_EQ (controller->getParamValueByString (kTagAttackThresh, longText.data(), value),
               kResultFalse);
    // Any UTF-16, a lone surrogate included.
    TChar odd[] = {0xD800, TChar ('-'), TChar ('6'), 0xDFFF, 0};
    EXPECT_EQ (controller->getParamValueByString (kTagAttackThresh, odd, value), kResultTrue);
    EXPECT_NEAR (value, 0.9, 1e-6);
}

// Whatever number a host types into a named parameter, the answer is a normalized value.
TEST_F (ControllerTest, typedNumbersGiveValuesWithinTheRange)
{
    // The numbers span huge negatives and positives, values between typical ends, and plain small
    // numbers, so each named parameter's clamping is reached from both sides.
    const char* const numbers[] = {"-1e30", "-12345.5", "-20.5", "-1",  "0.5",
                                   "2",     "12.25",    "1000",  "1e30"};
    constexpr int32 kNamed = 63;
    for (int32 index = 0; index < kNamed; ++index)
    {
        ParameterInfo info{};
        ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
        for (const char* number : numbers)
        {
            ParamValue value = -7.;
            auto typed = wide (number);
            // kResultTrue means accepted. A list may have no entry with this text, and then there
            // is no value to check.
            if (controller->getParamValueByString (info.id, typed.data(), value) != kResultTrue)
                continue; // a list that names no such entry
            EXPECT_GE (value, 0.) << number << " into " << narrow (info.title);
            EXPECT_LE (value, 1.) << number << " into " << narrow (info.title);
        }
    }
}

// Every text the controller shows for a named parameter, typed back, gives a value that shows
// the same text: lists at each entry, continuous parameters across their range and just inside
// their ends. Under a comma-decimal host locale too, with the same texts.
TEST_F (ControllerTest, everyShownTextReadsBackToItsValue)
{
    constexpr int32 kNamed = 63;
    // Takes the output vector by reference, so the texts shown in two locales can be compared
    // afterwards.
    auto sweep = [this] (std::vector<std::string>& shownTexts)
    {
        for (int32 index = 0; index < kNamed; ++index)
        {
            ParameterInfo info{};
            ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);
            std::vector<double> values;
            // Stepped parameters are tried at each entry, k / stepCount; stepCount 3, for example,
            // gives 0, 1/3, 2/3 and 1.
            if (info.stepCount > 0)
                for (int32 k = 0; k <= info.stepCount; ++k)
                    values.push_back (static_cast<double> (k) / info.stepCount);
            else
            {
                // Continuous parameters are tried at both ends, at points 1e-6 and 1e-7 inside
                // them (where a logarithmic law or an "off" end can flip), and at 501 evenly
                // spaced points.
                values = {0., 1., 1e-7, 1e-6, 1. - 1e-6, 1. - 1e-7};
                for (int k = 0; k <= 500; ++k)
                    values.push_back (k / 500.);
            }
            for (double v : values)
            {
                std::string shown = text (info.id, v);
                shownTexts.push_back (shown);
                auto typed = wide (shown.c_str());
                ParamValue back = -7.;
                ASSERT_EQ (controller->getParamValueByString (info.id, typed.data(), back),
                           kResultTrue)
                    << narrow (info.title) << ": \"" << shown << "\"";
                // The round trip only requires the same text, not the same value, since several
                // values may round to one text.
                EXPECT_EQ (text (info.id, back), shown) << narrow (info.title) << " at " << v;
            }
        }
    };
    std::vector<std::string> inC, inGerman;
    sweep (inC);
    {
        // CommaLocale switches the process locale for this block, and its destructor switches it
        // back at the closing brace. Formatting and parsing must not pick up the comma decimal
        // separator.
        TestLocale::CommaLocale german;
        ASSERT_EQ (german.error(), "");
        sweep (inGerman);
        // The texts a host in that locale shows, and one it types.
        EXPECT_EQ (text (kTagAttackThresh, 40. / 60.), "-20.0");
        EXPECT_EQ (text (kTagScrollTime, controller->getParamNormalized (kTagScrollTime)), "4.00");
        EXPECT_EQ (text (kTagMaxInput, 0.5), "0.5000");
        auto typed = wide ("-30.5");
        ParamValue value = 0.;
        ASSERT_EQ (controller->getParamValueByString (kTagAttackThresh, typed.data(), value),
                   kResultTrue);
        // "-30.5" gives (-30.5 + 60) / 60 = 29.5 / 60.
        EXPECT_NEAR (value, 29.5 / 60., 1e-6);
    }
    EXPECT_EQ (inGerman, inC);
}

TEST_F (ControllerTest, midiControllerMap)
{
    auto mapping = as<IMidiMapping>();
    ASSERT_TRUE (mapping);
    const std::pair<int16, ParamID> rows[] = {
        {7, 11}, {12, 13}, {13, 19}, {16, 30}, {17, 18}, {18, 12}, {19, 0},  {64, 5},
        {65, 6}, {66, 4},  {67, 1},  {68, 3},  {71, 16}, {72, 29}, {73, 28}, {74, 17},
        {80, 8}, {81, 9},  {91, 15}, {92, 14}, {93, 32}, {94, 33}, {95, 31},
    };
    // Each controller number maps to the same tag on channels 0, 5 and 15, so the map ignores the
    // channel.
    for (const auto& [number, tag] : rows)
        for (int16 channel : {int16 (0), int16 (5), int16 (15)})
        {
            // 9999 is no tag in this list, so it shows whether a refused lookup wrote to the
            // output.
            ParamID id = 9999;
            EXPECT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), kResultOk)
                << number;
            EXPECT_EQ (id, tag) << "controller " << number;
        }
    for (int16 number : {int16 (0), int16 (1), int16 (11), int16 (96), int16 (127), int16 (200)})
    {
        ParamID id = 9999;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, 0, number, id), kResultFalse) << number;
        EXPECT_EQ (id, 9999u);
    }
    // Only bus 0 has a mapping; another bus, including a negative one, is refused without touching
    // the id.
    for (int32 bus : {1, -1, 2})
    {
        ParamID id = 9999;
        EXPECT_EQ (mapping->getMidiControllerAssignment (bus, 0, 7, id), kResultFalse) << bus;
        EXPECT_EQ (id, 9999u);
    }
}

TEST_F (ControllerTest, componentStateShowsTheSelectedSet)
{
    // Set A and set B differ in every parameter: A at 0.25, B at 0.75.
    auto state = [] (float selector, float bypass)
    {
        // 102 floats: entry 0 is the A/B selector, entry 1 is Bypass, entries 2 to 51 hold set A
        // and entries 52 to 101 hold set B.
        std::vector<float> values (102, 0.f);
        values[0] = selector;
        values[1] = bypass;
        for (int i = 2; i < 52; ++i)
        {
            values[static_cast<size_t> (i)] = 0.25f;
            values[static_cast<size_t> (i + 50)] = 0.75f;
        }
        return values;
    };
    struct Case
    {
        float selector;
        double shownAB;
        double shownSet;
    };
    // A selector of 0.5 or more shows set B, below it set A. 0.499 and 0.5 sit on either side of
    // that split, while AB itself shows the raw selector.
    const Case cases[] = {
        {0.5f, 0.5, 0.75}, {0.499f, 0.499, 0.25}, {1.f, 1., 0.75}, {0.f, 0., 0.25}};
    for (const auto& c : cases)
    {
        ASSERT_EQ (loadComponentState (controller, stateBytes (state (c.selector, 1.f))),
                   kResultOk);
        EXPECT_NEAR (controller->getParamNormalized (kTagAB), c.shownAB, 1e-6);
        EXPECT_EQ (controller->getParamNormalized (kTagBypass), 1.);
        for (ParamID tag : {kTagMonitorTrigger, kTagOutputGain, kTagAttackThresh, kTagLookaheadTime,
                            kTagScrollNotes})
            EXPECT_NEAR (controller->getParamNormalized (tag), c.shownSet, 1e-6)
                << "tag " << tag << " with selector " << c.selector;
    }

    // A short stream changes nothing.
    auto before = controller->getParamNormalized (kTagOutputGain);
    // Zeroed, then one byte short of 408. A partial load would therefore show up as zeros.
    auto shortState = stateBytes (state (1.f, 0.f));
    for (auto& v : shortState)
        v = 0;
    shortState.pop_back();
    // The 407-byte stream is refused outright. The gain and the Bypass of 1 left by the earlier
    // load stay as they were.
    EXPECT_EQ (loadComponentState (controller, shortState), kResultFalse);
    EXPECT_EQ (controller->getParamNormalized (kTagOutputGain), before);
    EXPECT_EQ (controller->getParamNormalized (kTagBypass), 1.);
    EXPECT_EQ (controller->setComponentState (nullptr), kResultFalse);

    // Not-a-number entries are skipped; a NaN selector selects set A.
    auto withNaN = state (std::numeric_limits<float>::quiet_NaN(), 0.f);
    // Entry 11 of set A is read through Output Gain and entry 13 through Attack Thresh.
    withNaN[11] = std::numeric_limits<float>::quiet_NaN();
    withNaN[13] = 0.125f;
    auto abBefore = controller->getParamNormalized (kTagAB);
    ASSERT_EQ (loadComponentState (controller, stateBytes (withNaN)), kResultOk);
    // A NaN selector leaves AB at its previous value, yet set A is shown: entry 13's 0.125 reaches
    // Attack Thresh, while the NaN at entry 11 leaves Output Gain at its earlier value.
    EXPECT_EQ (controller->getParamNormalized (kTagAB), abBefore);
    EXPECT_EQ (controller->getParamNormalized (kTagOutputGain), before);
    EXPECT_NEAR (controller->getParamNormalized (kTagAttackThresh), 0.125, 1e-6);
}

TEST_F (ControllerTest, controllerStateIsOneByte)
{
    MemoryStream out;
    ASSERT_EQ (controller->getState (&out), kResultOk);
    // The controller's own state is a single byte, written as 0.
    ASSERT_EQ (out.getSize(), 1);
    EXPECT_EQ (static_cast<uint8_t> (out.getData()[0]), 0);

    // Any one-byte value is accepted, the top bit and 0xFF included.
    for (uint8 byte : {uint8 (0), uint8 (1), uint8 (0x80), uint8 (0xFF)})
    {
        MemoryStream in;
        IBStreamer (&in, kLittleEndian).writeInt8u (byte);
        in.seek (0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ (controller->setState (&in), kResultOk) << int (byte);
    }
    MemoryStream empty;
    // A stream with no byte to read fails, as does a null stream in either direction.
    EXPECT_EQ (controller->setState (&empty), kResultFalse);
    EXPECT_EQ (controller->setState (nullptr), kResultFalse);
    EXPECT_EQ (controller->getState (nullptr), kResultFalse);
}

TEST_F (ControllerTest, interfaces)
{
    struct Case
    {
        const TUID& iid;
        bool answered;
    };
    const Case cases[] = {
        {IEditController::iid, true}, {IEditController2::iid, true},
        {IPluginBase::iid, true},     {IConnectionPoint::iid, true},
        {IMidiMapping::iid, true},    {IDataExchangeReceiver::iid, true},
        {FUnknown::iid, true},        {IUnitInfo::iid, false},
        {IComponent::iid, false},     {IAudioProcessor::iid, false},
    };
    for (const auto& c : cases)
    {
        // A non-null preset shows that a refused query clears the pointer to nullptr instead of
        // leaving it as it was.
        void* obj = reinterpret_cast<void*> (1);
        auto result = controller->queryInterface (c.iid, &obj);
        if (c.answered)
        {
            EXPECT_EQ (result, kResultOk);
            ASSERT_NE (obj, nullptr);
            // A successful query hands out a reference, so it is released to keep the counts
            // balanced.
            static_cast<FUnknown*> (obj)->release();
        }
        else
        {
            EXPECT_EQ (result, kNoInterface);
            EXPECT_EQ (obj, nullptr);
        }
    }
}

TEST_F (ControllerTest, editorViewOnlyByItsExactName)
{
    // Only the exact name "editor" opens a view. Different case, a longer word, a prefix and the
    // empty string all give none.
    for (const char* name : {"Editor", "editorial", "edit", ""})
        EXPECT_EQ (controller->createView (name), nullptr) << name;
    EXPECT_EQ (controller->createView (nullptr), nullptr);
}

#if SMTG_OS_LINUX
TEST_F (ControllerTest, editorViewNeedsADescriptionThatIsARegularFile)
{
    // A copy of the bundle whose description is a FIFO, then a folder: the host gets no
    // editor, at once, instead of a UI thread blocked in open.
    namespace fs = std::filesystem;
    // The process id in the folder name keeps parallel test runs apart. remove_all clears what an
    // earlier run with the same id left behind.
    const fs::path dir =
        fs::temp_directory_path() / ("klarvine-uidesc-" + std::to_string (::getpid()));
    fs::remove_all (dir);
    fs::create_directories (dir);
    const fs::path bundle = dir / fs::path (KLARVINE_BUNDLE).filename();
    // The bundle is copied so the description can be replaced without touching the built bundle
    // the other tests load.
    fs::copy (KLARVINE_BUNDLE, bundle, fs::copy_options::recursive);
    const fs::path description = bundle / "Contents" / "Resources" / "editor.uidesc";

    for (const char* kind : {"FIFO", "folder"})
    {
        SCOPED_TRACE (kind);
        fs::remove_all (description);
        if (std::strcmp (kind, "FIFO") == 0)
            ASSERT_EQ (::mkfifo (description.c_str(), 0600), 0);
        else
            fs::create_directories (description);
        std::string error;
        auto copy = TestHost::Module::load (bundle.string(), error);
        ASSERT_TRUE (copy) << error;
        TestHost::HostContext copyHost;
        TestHost::PlugProvider copyPlug (*copy, copyHost);
        ASSERT_TRUE (copyPlug.ok()) << copyPlug.error();
        IEditController* copyController = copyPlug.controller();
        // The view is created on another thread, so a blocking open is detected by the timeout
        // instead of hanging the test.
        auto opening =
            std::async (std::launch::async, [&] { return copyController->createView ("editor"); });
        if (opening.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            // Opening the write end releases a reader blocked in open, so wait() returns and the
            // future can be destroyed. With no reader present, the non-blocking open fails, hence
            // the check before close.
            int writer = ::open (description.c_str(), O_WRONLY | O_NONBLOCK);
            opening.wait();
            if (writer >= 0)
                ::close (writer);
            // FAIL only after the helper thread has finished, since the lambda captures locals of
            // this scope by reference.
            FAIL() << "createView blocked";
        }
        IPlugView* view = opening.get();
        EXPECT_EQ (view, nullptr);
        if (view)
            view->release();
    }
    fs::remove_all (dir);
}
#endif

TEST_F (ControllerTest, lookAheadRestartsOnceOnTheUiThread)
{
    ThreadRecordingHandler handler;
    // The controller now reports to the local recorder; it is replaced again at the end of the
    // test, before the recorder leaves scope.
    controller->setComponentHandler (&handler);
    auto point = as<IConnectionPoint>();
    ASSERT_TRUE (point);

    auto message = [this] (const char* id, bool withValue)
    {
        IMessage* m = nullptr;
        TUID cid, iid;
        std::memcpy (cid, IMessage::iid, sizeof (TUID));
        std::memcpy (iid, IMessage::iid, sizeof (TUID));
        // IMessage's id serves as both the class and the interface id; the host creates a message
        // object with attributes.
        host->createInstance (cid, iid, reinterpret_cast<void**> (&m));
        m->setMessageID (id);
        if (withValue)
            m->getAttributes()->setFloat ("Value", 0.25);
        return m;
    };

    // On the UI thread: at once.
    auto* lookAhead = message ("Look Ahead", true);
    // On the calling thread the restart happens during notify and is recorded with this thread's
    // id.
    point->notify (lookAhead);
    auto restarts = handler.restarts();
    ASSERT_EQ (restarts.size(), 1u);
    EXPECT_EQ (restarts[0].flags, kLatencyChanged);
    EXPECT_EQ (restarts[0].thread, std::this_thread::get_id());

    // From the audio thread: queued, and made at the next UI-thread call that hands the
    // controller something, never at one that only reads.
    std::thread audio ([&] { point->notify (lookAhead); });
    audio.join();
    EXPECT_EQ (handler.restarts().size(), 1u);
    const ParamValue gain = controller->getParamNormalized (kTagOutputGain);
    EXPECT_EQ (handler.restarts().size(), 1u) << "a read changes nothing";
    // Setting a value, even the unchanged gain, is a UI-thread hand-over, so it makes the queued
    // restart happen here, on this thread.
    controller->setParamNormalized (kTagOutputGain, gain);
    restarts = handler.restarts();
    EXPECT_EQ (restarts.size(), 2u);
    if (restarts.size() == 2u)
    {
        EXPECT_EQ (restarts[1].flags, kLatencyChanged);
        EXPECT_EQ (restarts[1].thread, std::this_thread::get_id());
    }
    // The queue was emptied by the previous set, so a second set adds nothing: one change, one
    // restart.
    controller->setParamNormalized (kTagOutputGain, gain);
    EXPECT_EQ (handler.restarts().size(), 2u);
    lookAhead->release();

    // No restart without "Value", nor for other messages.
    for (auto* other : {message ("Look Ahead", false), message ("TextMessage", false),
                        message ("look ahead", true)})
    {
        point->notify (other);
        other->release();
    }
    BareMessage bareText ("TextMessage"), bareLookAhead ("Look Ahead");
    // notify returns kResultFalse for both bare messages, and nullptr is an invalid argument. The
    // final set then shows that none of them queued a restart.
    EXPECT_EQ (point->notify (&bareText), kResultFalse);
    EXPECT_EQ (point->notify (&bareLookAhead), kResultFalse);
    EXPECT_EQ (point->notify (nullptr), kInvalidArgument);
    controller->setParamNormalized (kTagOutputGain, gain);
    EXPECT_EQ (handler.restarts().size(), 2u);

    // Puts the fixture's handler back so the controller holds no pointer to the stack-local
    // recorder after the test.
    controller->setComponentHandler (&plug->handler());
}
