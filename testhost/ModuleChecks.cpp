// The module's conformance checks, as a table. The factory's facts are written out here, apart
// from the plug-in's own sources, so a slip on either side shows; what a parameter starts at and
// how its values read, the checks ask the module itself, and the state layout, the tags and the
// message names come from the project's own headers.
#include "ModuleChecks.h"

#include "LookAheadMessage.h"
#include "ParamIds.h"
#include "ProcessorState.h"
#include "TestHost.h"
#include "UiThread.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

//------------------------------------------------------------------------ expected facts

const FUID kProcessorCid (0x8FA5AFF4, 0x388E7E90, 0xBF136018, 0x01FA03D6);
// The two class IDs as FUID words. checkFactory compares the factory's classes with them, and
// checkCreate compares the class the processor names as its controller.
const FUID kControllerCid (0xC506B94B, 0x9A0F8432, 0xE625A048, 0x9AFB4548);
// The factory facts, built into one PFactoryInfo with the Unicode flag and compared with the
// factory's info byte for byte.
constexpr const char* kVendor = "Brasswick";
constexpr const char* kUrl = "https://www.brasswick.example";
constexpr const char* kEmail = "mailto:https://www.brasswick.example/contact";

// Index 0 is the processor class; every other index is the controller class. The two differ in
// category, name and subcategories.
PClassInfo2 expectedClass (int32 index)
{
    if (index == 0)
        return PClassInfo2 (kProcessorCid.toTUID(), PClassInfo::kManyInstances,
                            "Audio Module Class", "Klarvine 2 DEMO", 0, "Fx|Dynamics", "",
                            "2.1.0.0", "VST 3.8.0");
    return PClassInfo2 (kControllerCid.toTUID(), PClassInfo::kManyInstances,
                        "Component Controller Class", "Klarvine 2 DEMOController", 0, "", "",
                        "2.1.0.0", "VST 3.8.0");
}

// Marks a text the controller could not read, and is also one of the values checkHostileState
// writes to every entry.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ParamIds::kTagAttackThresh;
using ParamIds::kTagLookaheadNotes;
using ParamIds::kTagLookaheadTime;
using ParamIds::kTagRange;
using ParamIds::kTagReleaseThresh;
using ParamIds::kTagSyncLookahead;

// Number of float entries in a saved state. floatsOf and bytesOf convert between these entries and
// the state's bytes.
constexpr int32 kStateValues = ProcessorState::kValueCount;

// True for an entry whose slot has no parameter behind it. Such an entry must always be saved as
// 0.
bool noParameter (int32 entry)
{
    return !ParamIds::hasParameter (ProcessorState::slotOf (entry));
}

// The entry of a tag in set B.
int32 setBEntry (int32 tag)
{
    // Moves the tag from set A's base to set B's. A tag lying n past kSetA maps to the entry lying
    // n past kSetB.
    return tag - ProcessorState::kSetA + ProcessorState::kSetB;
}

//------------------------------------------------------------------------ helpers

class Report
{
public:
    // Appends failure texts to the caller's vector. A check run that adds none has passed.
    explicit Report (std::vector<std::string>& out) : failures (out) {}

    // Returns ok, so a caller can skip dependent steps after a failed one.
    bool expect (bool ok, const std::string& what)
    {
        if (!ok)
            failures.push_back (what);
        return ok;
    }

    // On a mismatch, records "what: actual, expected expected". Both types must be comparable with
    // == and writable to a stream.
    template <typename A, typename B>
    bool expectEqual (const A& actual, const B& expected, const std::string& what)
    {
        if (actual == expected)
            return true;
        std::ostringstream text;
        text << what << ": " << actual << ", expected " << expected;
        failures.push_back (text.str());
        return false;
    }

private:
    std::vector<std::string>& failures;
};

// A stream that takes nothing: a host's full disk.
class RefusingStream : public IBStream
{
public:
    // Each read and write moves nothing and returns kResultFalse, while seek and tell succeed at
    // position 0. Only the data transfer fails.
    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) SMTG_OVERRIDE
    {
        if (numBytesRead)
            *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) SMTG_OVERRIDE
    {
        if (numBytesWritten)
            *numBytesWritten = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API seek (int64, int32, int64* result) SMTG_OVERRIDE
    {
        if (result)
            *result = 0;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) SMTG_OVERRIDE
    {
        if (pos)
            *pos = 0;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE (queried, obj, FUnknown::iid, IBStream)
        QUERY_INTERFACE (queried, obj, IBStream::iid, IBStream)
        *obj = nullptr;
        return kNoInterface;
    }
    // Not reference counted: the instance lives on the stack of the check that uses it.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }
};

// A failed load adds "load: " plus the loader's error text, and yields null.
std::unique_ptr<Module> loadModule (const std::string& bundle, Report& report)
{
    std::string error;
    auto module = Module::load (bundle, error);
    report.expect (module != nullptr, "load: " + error);
    return module;
}

// Most checks start from the bundle loaded afresh; a load that fails is their one failure.
using LoadedCheck = void (*) (Module& module, Report& report);

// Has the ModuleCheck run signature. Each run builds its own Report over the shared failure list
// and loads the bundle afresh, so checks share no module state.
template <LoadedCheck check>
void withModule (const std::string& bundle, std::vector<std::string>& failures)
{
    Report report (failures);
    if (auto module = loadModule (bundle, report))
        check (*module, report);
}

bool providerReady (const PlugProvider& plug, Report& report)
{
    return report.expect (plug.ok(), "plug provider: " + plug.error());
}

// Reads 4-byte little-endian floats. Trailing bytes short of a full 4 are dropped; for example, 5
// bytes give one value.
std::vector<float> floatsOf (const std::vector<uint8_t>& bytes)
{
    std::vector<float> values (bytes.size() / 4);
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint32_t bits = uint32_t (bytes[4 * i]) | uint32_t (bytes[4 * i + 1]) << 8 |
                        uint32_t (bytes[4 * i + 2]) << 16 | uint32_t (bytes[4 * i + 3]) << 24;
        std::memcpy (&values[i], &bits, 4);
    }
    return values;
}

// Inverse of floatsOf: each float's bits, lowest byte first, whatever the machine's byte order.
std::vector<uint8_t> bytesOf (const std::vector<float>& values)
{
    std::vector<uint8_t> bytes;
    for (float v : values)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &v, 4);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back (static_cast<uint8_t> (bits >> shift));
    }
    return bytes;
}

// Keeps ASCII characters and turns every other UTF-16 unit into '?'. Used only to build failure
// texts.
std::string narrow (const TChar* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char> (*text) : '?';
    return out;
}

// The controller's parameters by tag.
std::map<ParamID, ParameterInfo> parameterInfos (IEditController* controller)
{
    std::map<ParamID, ParameterInfo> infos;
    // Keyed by tag, so a repeated ID keeps the last info. Indexes whose info call fails are left
    // out.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo (i, info) == kResultTrue)
            infos[info.id] = info;
    }
    return infos;
}

// What the controller shows for a value; "" when it shows nothing.
std::string textOfValue (IEditController* controller, ParamID tag, ParamValue value)
{
    // Zero-filled, so a controller that writes nothing still yields an empty string.
    String128 text{};
    if (controller->getParamStringByValue (tag, value, text) != kResultTrue)
        return {};
    return narrow (text);
}

// The normalized value the controller reads from a text, as a user types it; NaN, and a
// failure, when it reads none.
double valueOfText (IEditController* controller, ParamID tag, const char* text, Report& report)
{
    String128 typed{};
    // Widens the typed ASCII text into the 128-unit buffer the controller parses.
    UString (typed, 128).fromAscii (text);
    ParamValue value = 0.;
    if (report.expect (controller->getParamValueByString (tag, typed, value) == kResultTrue,
                       std::string ("the controller reads \"") + text + "\" for tag " +
                           std::to_string (tag)))
        return value;
    return kNaN;
}

// A UTF-16 field holds the 8-bit one widened, zero-filled to its end.
template <size_t N> bool sameText (const char16 (&wide)[N], const char8 (&narrow)[N])
{
    // All N units are compared, including the terminator and everything after it. A wide field
    // holding anything past the text fails: "Fx" followed by zeros must match "Fx" followed by
    // zero units.
    for (size_t i = 0; i < N; ++i)
        if (wide[i] != static_cast<char16> (static_cast<unsigned char> (narrow[i])))
            return false;
    return true;
}

std::string entryName (int32 entry)
{
    return "state entry " + std::to_string (entry);
}

// "state entry 65: Range (tag 15), set B".
std::string entryName (int32 entry, const ParameterInfo& info)
{
    // Entries from kSetB onwards are marked as set B, so a failure names the set it came from.
    return entryName (entry) + ": " + narrow (info.title) + " (tag " + std::to_string (info.id) +
           ")" + (entry < ProcessorState::kSetB ? "" : ", set B");
}

// Distinct in-range values for every entry, the selector on set A.
std::vector<float> sampleState()
{
    std::vector<float> values (kStateValues);
    for (int32 i = 0; i < kStateValues; ++i)
        values[i] = noParameter (i) ? 0.f : static_cast<float> ((i * 37) % 100) / 100.f;
    // Entry 0 is forced to 0, whatever the formula gave, so the sample state selects set A.
    values[0] = 0.f;
    return values;
}

// Fails on NaN, infinity, or any sample larger than 10000 in magnitude. Only the given channels
// and frames of the last block run are checked.
bool outputFinite (ProcessSession& session, int32 frames, int32 channels)
{
    for (int32 c = 0; c < channels; ++c)
        for (int32 s = 0; s < frames; ++s)
            if (!std::isfinite (session.out (c)[s]) || std::fabs (session.out (c)[s]) > 1.0e4f)
                return false;
    return true;
}

// A sine of amplitude 0.5 whose phase carries on across blocks and is offset by one radian per
// channel. The sign is flipped at every sample where s + block is a multiple of 7, which gives the
// processor abrupt steps.
void fillTestSignal (ProcessSession& session, int32 frames, int32 channels, int32 block)
{
    for (int32 c = 0; c < channels; ++c)
        for (int32 s = 0; s < frames; ++s)
            session.in (c)[s] =
                0.5f * static_cast<float> (std::sin (0.05 * (block * frames + s) + c) *
                                           ((s + block) % 7 == 0 ? -1.0 : 1.0));
}

// The sample at which the output's largest magnitude sits, over the blocks run.
int64_t runUntilPeak (ProcessSession& session, int32 frames, int32 blocks, int64_t start)
{
    // A strict comparison: the first sample with the largest magnitude wins, and an all-silent
    // output returns -1.
    float best = 0.f;
    int64_t at = -1;
    for (int32 b = 0; b < blocks; ++b)
    {
        session.run (frames);
        for (int32 s = 0; s < frames; ++s)
            if (std::fabs (session.out (0)[s]) > best)
            {
                best = std::fabs (session.out (0)[s]);
                at = start + b * frames + s;
            }
        // The input is silenced after each block, so an impulse placed before the call plays only
        // once. The position counts from start; example: with 480 frames, a peak at sample 10 of
        // block 1 gives start + 490.
        for (int32 s = 0; s < frames; ++s)
            session.in (0)[s] = session.in (1)[s] = 0.f;
    }
    return at;
}

//------------------------------------------------------------------------ checks

void checkFactory (Module& module, Report& report)
{
    IPluginFactory* factory = module.factory();

    PFactoryInfo info;
    report.expect (factory->getFactoryInfo (&info) == kResultOk, "getFactoryInfo");
    // The whole struct is compared as raw bytes against one built from the expected strings.
    PFactoryInfo expected (kVendor, kUrl, kEmail, PFactoryInfo::kUnicode);
    report.expect (std::memcmp (&info, &expected, sizeof info) == 0,
                   "factory info differs from the expected bytes");
    report.expectEqual (factory->countClasses(), 2, "class count");

    auto classes = listClasses (factory);
    // Guards against fewer classes than expected; the class count itself is reported just above.
    for (int32 i = 0; i < 2 && i < static_cast<int32> (classes.size()); ++i)
    {
        std::string which = i == 0 ? "processor class" : "controller class";
        PClassInfo2 want = expectedClass (i);
        report.expect (std::memcmp (&classes[i].info, &want, sizeof want) == 0,
                       which + ": class info 2 differs from the expected bytes");
        PClassInfo plain;
        report.expect (factory->getClassInfo (i, &plain) == kResultOk, which + ": class info");
        // PClassInfo carries no vendor or version, so only the ID, cardinality, category and name
        // are compared.
        report.expect (std::memcmp (plain.cid, want.cid, sizeof (TUID)) == 0 &&
                           plain.cardinality == want.cardinality &&
                           std::strcmp (plain.category, want.category) == 0 &&
                           std::strcmp (plain.name, want.name) == 0,
                       which + ": class info 1 differs");
        const PClassInfoW& wide = classes[i].unicode;
        // The Unicode info must exist and match field by field. Its UTF-16 fields must hold the
        // expected 8-bit text, widened and zero-filled.
        report.expect (
            classes[i].hasUnicode && std::memcmp (wide.cid, want.cid, sizeof (TUID)) == 0 &&
                wide.cardinality == want.cardinality &&
                std::memcmp (wide.category, want.category, sizeof want.category) == 0 &&
                sameText (wide.name, want.name) && wide.classFlags == want.classFlags &&
                std::memcmp (wide.subCategories, want.subCategories, sizeof want.subCategories) ==
                    0 &&
                sameText (wide.vendor, want.vendor) && sameText (wide.version, want.version) &&
                sameText (wide.sdkVersion, want.sdkVersion),
            which + ": unicode class info differs");
    }
    if (classes.size() == 2)
    {
        report.expect (FUID::fromTUID (classes[0].info.cid) == kProcessorCid,
                       "processor class id words");
        report.expect (FUID::fromTUID (classes[1].info.cid) == kControllerCid,
                       "controller class id words");
    }
    {
        PClassInfo2 outOfRange;
        FUnknownPtr<IPluginFactory2> factory2 (factory);
        // Index 2 is one past the last of the two classes.
        report.expect (factory2 && factory2->getClassInfo2 (2, &outOfRange) != kResultOk,
                       "class info beyond the last class is refused");
    }

    // Two calls give the same factory, each with a reference of its own.
    Module::GetFactoryProc get = module.getFactoryProc();
    // Each call must add a reference to the module's factory. The releases then count down from 3
    // to 2 to 1, and the Module's own reference is the one left.
    IPluginFactory* first = get();
    IPluginFactory* second = get();
    report.expect (first == factory && second == factory, "GetPluginFactory returns one factory");
    if (first && second)
    {
        report.expectEqual (second->release(), 2u, "references after the second release");
        report.expectEqual (first->release(), 1u, "references after the first release");
    }
    // Once every reference is gone, a new call builds a working factory, never a freed one.
    report.expect (module.renewFactory(), "GetPluginFactory after the last release");
    if (module.factory())
        report.expectEqual (module.factory()->countClasses(), 2, "classes of the renewed factory");
}

void checkCreate (Module& module, Report& report)
{
    IPluginFactory* factory = module.factory();
    struct Case
    {
        const char* name;
        const FUID& cid;
        const TUID& iid;
        bool creates;
    };
    // An ID no class in the factory has.
    const FUID unknown (1, 2, 3, 4);
    const Case cases[] = {
        {"processor as IComponent", kProcessorCid, IComponent::iid, true},
        {"processor as IAudioProcessor", kProcessorCid, IAudioProcessor::iid, true},
        {"controller as IEditController", kControllerCid, IEditController::iid, true},
        {"processor as IEditController", kProcessorCid, IEditController::iid, false},
        {"an unknown class", unknown, FUnknown::iid, false},
    };
    for (const Case& c : cases)
    {
        // obj starts non-null, so a refused create must actually write null into it.
        void* obj = reinterpret_cast<void*> (1);
        tresult result = factory->createInstance (c.cid.toTUID(), c.iid, &obj);
        if (c.creates)
        {
            report.expect (result == kResultOk && obj, std::string ("create ") + c.name);
            if (obj)
                static_cast<FUnknown*> (obj)->release();
        }
        else
            report.expect (result != kResultOk && !obj,
                           std::string ("refuse ") + c.name + " with a null object");
    }

    HostContext host;
    PlugProvider plug (module, host);
    if (!providerReady (plug, report))
        return;
    TUID controllerClass;
    // Beyond the factory, the component itself must name the controller class.
    report.expect (plug.component()->getControllerClassId (controllerClass) == kResultOk &&
                       FUID::fromTUID (controllerClass) == kControllerCid,
                   "the processor names the controller class");
}

void checkFreshState (Module& module, Report& report)
{
    HostContext host;
    PlugProvider plug (module, host);
    if (!providerReady (plug, report))
        return;
    auto bytes = plug.getState();
    // The size must match exactly before entries are read. A wrong size ends the check, since the
    // indexes below would not line up.
    if (!report.expectEqual (bytes.size(), size_t (ProcessorState::kByteSize), "state size"))
        return;
    auto values = floatsOf (bytes);
    IEditController* controller = plug.controller();
    const auto infos = parameterInfos (controller);
    for (int32 i = 0; i < kStateValues; ++i)
    {
        const auto tag = static_cast<ParamID> (ProcessorState::slotOf (i));
        if (noParameter (i))
        {
            report.expectEqual (values[i], 0.f, entryName (i) + ", without a parameter");
            continue;
        }
        auto found = infos.find (tag);
        if (!report.expect (found != infos.end(),
                            entryName (i) + ": the controller lists tag " + std::to_string (tag)))
            continue;
        // Where a parameter's own default lies beyond 0..1, the processor stores it so, and the
        // controller announces the nearest end; a host sees it there, with the same text.
        const std::string name = entryName (i, found->second);
        const double announced = found->second.defaultNormalizedValue;
        // The stored default is clamped into 0..1 before it is compared with the announced one,
        // within 2e-6. A stored 1.3 against an announced 1.0 passes.
        const double stored = std::clamp (static_cast<double> (values[i]), 0., 1.);
        report.expect (std::fabs (stored - announced) <= 2.0e-6,
                       name + " is " + std::to_string (values[i]) + ", the announced default " +
                           std::to_string (announced));
        // The controller's text for the clamped stored value must equal its text for the announced
        // default.
        report.expectEqual (textOfValue (controller, tag, stored),
                            textOfValue (controller, tag, announced), name + ": text");
    }
    // Set A is selected and both thresholds sit together in both sets.
    report.expectEqual (values[ProcessorState::kSelector], 0.f, "fresh selector");
    // In set A the tag itself serves as the entry index; setBEntry gives the entry in set B.
    report.expect (values[kTagAttackThresh] == values[kTagReleaseThresh] &&
                       values[setBEntry (kTagAttackThresh)] ==
                           values[setBEntry (kTagReleaseThresh)],
                   "both thresholds equal in both sets");
}

void checkStateRoundTrip (Module& module, Report& report)
{
    HostContext host;
    // One state with distinct values in every entry, used by all the cases below.
    auto state = bytesOf (sampleState());

    std::vector<uint8_t> saved;
    {
        PlugProvider first (module, host);
        if (!providerReady (first, report))
            return;
        report.expect (first.setState (state) == kResultOk, "setState of a whole state");
        saved = first.getState();
        // The round trip must give back the exact bytes, with no value rounded or clamped.
        report.expect (saved == state, "getState returns the loaded state");
    }
    PlugProvider second (module, host);
    report.expect (second.setState (saved) == kResultOk, "setState on a new instance");
    report.expect (second.getState() == state, "the new instance returns the same values");

    struct Case
    {
        const char* name;
        size_t size;
        tresult result;
    };
    // A short or empty state is refused and leaves the fresh state. A longer one is taken, its
    // extra bytes ignored.
    const Case cases[] = {
        {"empty", 0, kResultFalse},
        {"a state one byte short", ProcessorState::kByteSize - 1, kResultFalse},
        {"a state with bytes after it", ProcessorState::kByteSize + 92, kResultOk},
    };
    for (const Case& c : cases)
    {
        PlugProvider plug (module, host);
        auto fresh = plug.getState();
        // Filler bytes, with the sampled state copied over the front. The long case ends in 92
        // filler bytes past the state.
        std::vector<uint8_t> bytes (c.size, 0x3F);
        std::copy (state.begin(), state.begin() + std::min (c.size, state.size()), bytes.begin());
        report.expectEqual (plug.setState (bytes), c.result, std::string ("setState of ") + c.name);
        auto after = plug.getState();
        // A refused state must leave the instance's fresh state; an accepted one must read back
        // exactly as the sampled state.
        report.expect (after == (c.result == kResultOk ? state : fresh),
                       std::string (c.name) + (c.result == kResultOk
                                                   ? ": the state's own bytes are used"
                                                   : ": nothing changed"));
    }

    // A null stream is refused, not followed; a write the stream refuses is a failed save.
    PlugProvider plug (module, host);
    report.expect (plug.component()->setState (nullptr) == kResultFalse, "setState of null");
    report.expect (plug.component()->getState (nullptr) == kResultFalse, "getState into null");
    // Serves both directions: it writes nothing and reads nothing.
    RefusingStream full;
    report.expect (plug.component()->getState (&full) == kResultFalse,
                   "getState into a stream that refuses writes");
    report.expect (plug.component()->setState (&full) == kResultFalse,
                   "setState from a stream that gives nothing");
}

void checkSelectorState (Module& module, Report& report)
{
    HostContext host;
    // Set B alone has 10 ms of lookahead: the latency shows which set runs.
    struct Case
    {
        float selector;
        uint32 latency;
    };
    // 0.5 and above select set B: 0.7 and 0.5 report 441 samples (10 ms at 44.1 kHz), while 0.49
    // reports none.
    for (Case c : {Case{0.7f, 441u}, Case{0.5f, 441u}, Case{0.49f, 0u}})
    {
        PlugProvider plug (module, host);
        if (!providerReady (plug, report))
            return;
        auto values = sampleState();
        // Lookahead is off in set A and sync is off in both sets, so only set B's typed 10 ms can
        // add latency.
        values[kTagLookaheadTime] = 0.f;
        values[kTagSyncLookahead] = 0.f;
        values[setBEntry (kTagLookaheadTime)] =
            static_cast<float> (valueOfText (plug.controller(), kTagLookaheadTime, "10", report));
        values[setBEntry (kTagSyncLookahead)] = 0.f;
        values[ProcessorState::kSelector] = c.selector;
        report.expect (plug.setState (bytesOf (values)) == kResultOk, "setState");
        std::string name = "selector " + std::to_string (c.selector);
        report.expectEqual (plug.processor()->getLatencySamples(), c.latency,
                            name + ": latency of the selected set at 44.1 kHz");
        auto saved = floatsOf (plug.getState());
        // The selector is saved exactly as written, not snapped to either set.
        report.expect (saved.size() == kStateValues && saved[0] == c.selector,
                       name + " is kept as stored");
    }
}

void checkHostileState (Module& module, Report& report)
{
    HostContext host;
    // NaN, above range, below range and infinity, each written into every entry in turn.
    for (float hostile : {kNaN, 5.f, -1.f, std::numeric_limits<float>::infinity()})
    {
        std::string name = "every entry " + std::to_string (hostile);
        PlugProvider plug (module, host);
        if (!providerReady (plug, report))
            return;
        // The fresh values are the defaults; a value out of 0..1 may lie as far out as they do.
        const auto defaults = floatsOf (plug.getState());
        if (!report.expectEqual (defaults.size(), size_t (kStateValues), name + ": fresh state"))
            return;
        report.expect (plug.setState (bytesOf (std::vector<float> (kStateValues, hostile))) ==
                           kResultOk,
                       name + ": setState");
        auto values = floatsOf (plug.getState());
        for (int32 i = 0; i < static_cast<int32> (values.size()) && i < kStateValues; ++i)
        {
            if (noParameter (i))
            {
                report.expect (values[i] == 0.f, name + ": " + entryName (i) + " is saved as " +
                                                     std::to_string (values[i]) + ", not 0");
                continue;
            }
            // The allowed range widens to reach a default that lies beyond 0..1. With a default of
            // 1.3, values up to 1.3 pass.
            const float d = defaults[i];
            report.expect (std::isfinite (values[i]) && values[i] >= std::min (0.f, d) &&
                               values[i] <= std::max (1.f, d),
                           name + ": " + entryName (i) + " is " + std::to_string (values[i]));
        }
        // After the hostile load, 40 blocks of 256 frames of test signal must process and keep the
        // output finite.
        ProcessSession session (plug, 44100.0, 256);
        if (!report.expect (session.start() == kResultOk, name + ": start processing"))
            continue;
        bool finite = true;
        for (int32 block = 0; block < 40; ++block)
        {
            fillTestSignal (session, 256, 2, block);
            report.expect (session.run (256) == kResultOk, name + ": process");
            finite = finite && outputFinite (session, 256, 2);
        }
        report.expect (finite, name + ": the output stays finite");
    }
}

void checkBuses (Module& module, Report& report)
{
    HostContext host;
    PlugProvider plug (module, host);
    if (!providerReady (plug, report))
        return;
    IComponent* component = plug.component();
    // Two audio inputs (main and aux), one audio output, one event input and no event outputs.
    report.expectEqual (component->getBusCount (kAudio, kInput), 2, "audio inputs");
    report.expectEqual (component->getBusCount (kAudio, kOutput), 1, "audio outputs");
    report.expectEqual (component->getBusCount (kEvent, kInput), 1, "event inputs");
    report.expectEqual (component->getBusCount (kEvent, kOutput), 0, "event outputs");

    struct Bus
    {
        MediaType media;
        BusDirection direction;
        int32 index;
        const char* name;
        int32 channels;
        BusType type;
        uint32 flags;
    };
    const Bus buses[] = {
        {kAudio, kInput, 0, "Stereo In", 2, kMain, BusInfo::kDefaultActive},
        {kAudio, kInput, 1, "Stereo Aux In", 2, kAux, 0},
        {kAudio, kOutput, 0, "Stereo Out", 2, kMain, BusInfo::kDefaultActive},
        {kEvent, kInput, 0, "MIDI In", 16, kMain, BusInfo::kDefaultActive},
    };
    for (const Bus& bus : buses)
    {
        BusInfo info{};
        std::string name = bus.name;
        if (!report.expect (component->getBusInfo (bus.media, bus.direction, bus.index, info) ==
                                kResultTrue,
                            name + ": bus info"))
            continue;
        String128 want{};
        // The expected name is widened into a zeroed buffer and compared over all 128 units, so
        // nothing may trail the name.
        UString (want, 128).fromAscii (bus.name);
        report.expect (std::memcmp (info.name, want, sizeof want) == 0, name + ": name");
        report.expectEqual (info.channelCount, bus.channels, name + ": channels");
        report.expectEqual (info.busType, bus.type, name + ": type");
        report.expectEqual (info.flags, bus.flags, name + ": flags");
        report.expectEqual (info.mediaType, int32 (bus.media), name + ": media");
    }
    BusInfo none{};
    // Index 1 is one past the only event input.
    report.expect (component->getBusInfo (kEvent, kInput, 1, none) != kResultTrue,
                   "no second event input");
    // Hosts switch the event input off and on; it takes both.
    report.expect (component->activateBus (kEvent, kInput, 0, false) == kResultTrue &&
                       component->activateBus (kEvent, kInput, 0, true) == kResultTrue,
                   "MIDI In: activate");
    FUnknownPtr<IProcessContextRequirements> requirements (plug.processor());
    // The whole requirements mask is compared with one value, so an extra or a missing flag fails.
    report.expect (requirements && requirements->getProcessContextRequirements() == 0xC4,
                   "process context requirements 0xC4");
    report.expectEqual (plug.processor()->getTailSamples(), 0u, "tail samples");
}

void checkArrangements (Module& module, Report& report)
{
    HostContext host;
    using namespace SpeakerArr;
    struct Case
    {
        const char* name;
        std::vector<SpeakerArrangement> inputs;
        int32 numIns;
        std::vector<SpeakerArrangement> outputs;
        int32 numOuts;
        tresult result;
    };
    // Up to two input arrangements and one output are taken. More are refused with kResultFalse,
    // and negative counts or a count without an array give kInvalidArgument.
    const Case cases[] = {
        {"mono main input", {kMono, kStereo}, 2, {kStereo}, 1, kResultTrue},
        {"stereo", {kStereo, kStereo}, 2, {kStereo}, 1, kResultTrue},
        {"one input arrangement", {kStereo}, 1, {kStereo}, 1, kResultTrue},
        {"mono everywhere", {kMono, kMono}, 2, {kMono}, 1, kResultTrue},
        {"too many inputs", {kStereo, kStereo, kStereo}, 3, {kStereo}, 1, kResultFalse},
        {"too many outputs", {kStereo}, 1, {kStereo, kStereo}, 2, kResultFalse},
        {"negative input count", {kStereo}, -1, {kStereo}, 1, kInvalidArgument},
        {"negative output count", {kStereo}, 1, {kStereo}, -2, kInvalidArgument},
        {"input count without an array", {}, 1, {kStereo}, 1, kInvalidArgument},
    };
    for (const Case& c : cases)
    {
        PlugProvider plug (module, host);
        if (!providerReady (plug, report))
            return;
        // Copies, because setBusArrangements takes non-const arrays.
        auto inputs = c.inputs;
        auto outputs = c.outputs;
        tresult result = plug.processor()->setBusArrangements (
            inputs.empty() ? nullptr : inputs.data(), c.numIns, outputs.data(), c.numOuts);
        report.expectEqual (result, c.result, c.name);
        // On success, the main input must read back as the first arrangement requested, e.g. kMono
        // in the first case.
        if (result == kResultTrue)
        {
            SpeakerArrangement main = 0;
            plug.processor()->getBusArrangement (kInput, 0, main);
            report.expectEqual (main, c.inputs[0], std::string (c.name) + ": main input kept");
        }
    }

    // A mono main input runs as one channel.
    PlugProvider plug (module, host);
    ProcessSession session (plug, 48000.0, 128, BusLayout{1, 0, 1});
    if (report.expect (session.start() == kResultOk, "mono session starts"))
    {
        for (int32 block = 0; block < 8; ++block)
        {
            fillTestSignal (session, 128, 1, block);
            session.run (128);
        }
        // Only the last block's output on channel 0 is checked.
        report.expect (outputFinite (session, 128, 1), "mono output finite");
    }
}

void checkSampleSizes (Module& module, Report& report)
{
    HostContext host;
    PlugProvider plug (module, host);
    if (!providerReady (plug, report))
        return;
    IAudioProcessor* processor = plug.processor();
    report.expectEqual (processor->canProcessSampleSize (kSample32), kResultTrue, "32-bit");
    // 64-bit samples are refused here, and setupProcessing with them must fail as well.
    report.expectEqual (processor->canProcessSampleSize (kSample64), kResultFalse, "64-bit");
    struct Case
    {
        const char* name;
        int32 sampleSize;
        double sampleRate;
        tresult result;
    };
    const Case cases[] = {
        {"48 kHz", kSample32, 48000.0, kResultOk},
        {"64-bit samples", kSample64, 48000.0, kResultFalse},
        {"zero rate", kSample32, 0.0, kResultFalse},
        {"negative rate", kSample32, -44100.0, kResultFalse},
        {"NaN rate", kSample32, std::numeric_limits<double>::quiet_NaN(), kResultFalse},
        {"infinite rate", kSample32, std::numeric_limits<double>::infinity(), kResultFalse},
        // Only rates from 8 kHz to 768 kHz are taken.
        {"8 kHz", kSample32, 8000.0, kResultOk},
        {"768 kHz", kSample32, 768000.0, kResultOk},
        {"just below 8 kHz", kSample32, 7999.0, kResultFalse},
        {"just above 768 kHz", kSample32, 768001.0, kResultFalse},
        {"1e12 Hz", kSample32, 1e12, kResultFalse},
        {"3.4e38 Hz", kSample32, 3.4e38, kResultFalse},
    };
    for (const Case& c : cases)
    {
        // Each case is a fresh realtime setup of 512 samples per block on the same processor.
        ProcessSetup setup{kRealtime, c.sampleSize, 512, c.sampleRate};
        report.expectEqual (processor->setupProcessing (setup), c.result,
                            std::string ("setupProcessing with ") + c.name);
    }
}

// The controller asked the host to read the latency again.
bool asksForLatency (PlugProvider& plug)
{
    // Looks through every restart the provider's handler has recorded since its last clear.
    for (int32 flags : plug.handler().restarts())
        if (flags & kLatencyChanged)
            return true;
    return false;
}

void checkLatency (Module& module, Report& report)
{
    HostContext host;
    // Lookahead of 10 ms: 44100 × 0.01 = 441 samples and 48000 × 0.01 = 480.
    for (auto [rate, samples] : {std::pair{44100.0, 441u}, std::pair{48000.0, 480u}})
    {
        std::string name = std::to_string (static_cast<int> (rate)) + " Hz";
        PlugProvider plug (module, host);
        if (!providerReady (plug, report))
            return;
        ProcessSession session (plug, rate, 256);
        if (!report.expect (session.start() == kResultOk, name + ": start"))
            continue;
        report.expectEqual (plug.processor()->getLatencySamples(), 0u, name + ": no lookahead");
        // A change at offset 17 of the next 256-frame block, valued as the controller reads "10".
        session.inputChanges().add (
            kTagLookaheadTime, 17,
            valueOfText (plug.controller(), kTagLookaheadTime, "10", report));
        session.run (256);
        report.expectEqual (plug.processor()->getLatencySamples(), samples,
                            name + ": 10 ms lookahead");
        // The news reaches the controller in the meter block, without a message made in
        // process, and the controller asks the host to read the latency again.
        bool messaged = false;
        // Any message with this ID sent toward the controller fails the check.
        for (const MessageRecord& message : plug.toController().messages())
            messaged = messaged || message.id == MyCompanyName::kLookAheadMessageId;
        report.expect (!messaged, name + ": no \"Look Ahead\" message made in process");
        report.expect (asksForLatency (plug), name + ": the controller asks for a restart");
    }
}

void checkSyncLatency (Module& module, Report& report)
{
    HostContext host;
    PlugProvider plug (module, host);
    if (!providerReady (plug, report))
        return;
    constexpr int32 frames = 480;
    ProcessSession session (plug, 48000.0, frames);
    if (!report.expect (session.start() == kResultOk, "start"))
        return;
    // Range 0 dB: the output is the input, delayed by the lookahead alone.
    IEditController* controller = plug.controller();
    // All three changes land at offset 0 of the first block run below.
    session.inputChanges().add (kTagRange, 0, valueOfText (controller, kTagRange, "0", report));
    session.inputChanges().add (kTagSyncLookahead, 0,
                                valueOfText (controller, kTagSyncLookahead, "Yes", report));
    session.inputChanges().add (kTagLookaheadNotes, 0,
                                valueOfText (controller, kTagLookaheadNotes, "1/24", report));
    // Absolute sample position of the start of the next run, carried across both tempos.
    int64_t now = 0;
    for (double tempo : {120.0, 90.0})
    {
        std::string name = "tempo " + std::to_string (static_cast<int> (tempo));
        session.context().tempo = tempo;
        // Drops restarts recorded earlier, so only this tempo's announcement counts.
        plug.handler().clear();
        // Long enough for the tempo to hold and the mute fade around the lookahead change.
        runUntilPeak (session, frames, 50, now);
        // 50 blocks of 480 frames, i.e. half a second at 48 kHz.
        now += 50 * frames;
        uint32 latency = plug.processor()->getLatencySamples();
        report.expect (latency > 0, name + ": a synchronised lookahead is reported");
        report.expect (asksForLatency (plug), name + ": the change is announced");

        // A unit impulse on the first sample of the next block; runUntilPeak silences the input
        // afterwards, so it plays once.
        session.in (0)[0] = session.in (1)[0] = 1.f;
        int64_t peak = runUntilPeak (session, frames, 60, now);
        // The impulse's delay, from the block start to the peak, must equal the reported latency
        // in samples.
        report.expectEqual (peak - now, static_cast<int64_t> (latency),
                            name + ": the reported latency is the real delay");
        now += 60 * frames;
    }
}

// What a host without an open editor hears of the latency: each restart request, when it came,
// on which thread, and the latency the host read at once, as hosts do.
class LatencyWatcher : public IComponentHandler
{
public:
    // One latency restart as the host saw it.
    struct Restart
    {
        std::chrono::steady_clock::time_point at;
        std::thread::id thread;
        uint32 latency;
    };
    explicit LatencyWatcher (IAudioProcessor* audioProcessor) : processor (audioProcessor) {}

    std::vector<Restart> restarts() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return log;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        log.clear();
    }

    tresult PLUGIN_API beginEdit (ParamID) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API performEdit (ParamID, ParamValue) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API endEdit (ParamID) SMTG_OVERRIDE { return kResultOk; }
    // The latency is read inside the call, on the calling thread, as a host would read it.
    // Restarts without the latency flag are ignored.
    tresult PLUGIN_API restartComponent (int32 flags) SMTG_OVERRIDE
    {
        if (flags & kLatencyChanged)
        {
            Restart restart{std::chrono::steady_clock::now(), std::this_thread::get_id(),
                            processor->getLatencySamples()};
            // The lock is taken only after the latency read, so the processor call is not made
            // under the watcher's mutex.
            std::lock_guard<std::mutex> lock (mutex);
            log.push_back (restart);
        }
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) SMTG_OVERRIDE
    {
        QUERY_INTERFACE (queried, obj, FUnknown::iid, IComponentHandler)
        QUERY_INTERFACE (queried, obj, IComponentHandler::iid, IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // Not counted: the watcher lives on the check's stack, which is why the provider's handler is
    // put back before it goes.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

private:
    IAudioProcessor* processor;
    mutable std::mutex mutex;
    std::vector<Restart> log;
};

// A host without an open editor and without a data-exchange queue: the audio thread processes
// in real time, the UI thread does nothing but its idle work (Linux: its run loop; Windows: its
// messages). Each lookahead change reaches the host within one UI-thread tick of the block that
// applied it, on the UI thread, and the host then reads the new latency.
void checkLatencyWithoutEditor (Module& module, Report& report)
{
    using Clock = std::chrono::steady_clock;
    // Largest gap allowed between the start of the block that applied a change and the restart
    // request.
    constexpr auto kWithin = std::chrono::milliseconds (50);
    // How long to wait for a restart that never comes.
    constexpr auto kGiveUp = std::chrono::milliseconds (1000);
    constexpr int32 frames = 256;

    auto host = makeUiThreadHostContext();
    PlugProvider plug (module, *host);
    if (!providerReady (plug, report))
        return;
    LatencyWatcher watcher (plug.processor());
    plug.controller()->setComponentHandler (&watcher);
    ProcessSession session (plug, 48000.0, frames);
    if (!report.expect (session.start() == kResultOk, "start"))
        return;

    // The audio thread takes a requested change into its next block and notes when that block
    // began.
    std::atomic<bool> stop{false};
    // Normalized value the UI thread hands to the audio thread; -1 means nothing pending. The
    // exchange takes a request at most once.
    std::atomic<double> requested{-1.0};
    // Start of the applying block as a steady_clock count; 0 means not applied yet.
    std::atomic<int64_t> appliedAt{0};
    std::thread audio (
        [&]
        {
            while (!stop.load())
            {
                const double change = requested.exchange (-1.0);
                const auto began = Clock::now();
                if (change >= 0.0)
                    session.inputChanges().add (kTagLookaheadTime, 0, change);
                session.run (frames);
                // Stored only after run returns, so a nonzero appliedAt means the change has gone
                // through process.
                if (change >= 0.0)
                    appliedAt.store (began.time_since_epoch().count());
                // Paces blocks to 5333 µs, about the length of 256 frames at 48 kHz (256 / 48000 =
                // 5.333 ms).
                std::this_thread::sleep_until (began + std::chrono::microseconds (5333));
            }
        });

    // The checking thread stands in for the UI thread: pumpUiThread runs the host's idle work
    // here.
    const auto uiThread = std::this_thread::get_id();
    // At 48 kHz a millisecond is 48 samples, so the steps expect 480, 240, 0 and 960.
    for (auto [ms, samples] :
         {std::pair{10.0, 480u}, std::pair{5.0, 240u}, std::pair{0.0, 0u}, std::pair{20.0, 960u}})
    {
        const std::string name = std::to_string (static_cast<int> (ms)) + " ms lookahead";
        // Whatever an earlier step left settles first.
        for (auto settle = Clock::now() + std::chrono::milliseconds (60); Clock::now() < settle;)
            pumpUiThread (*host, std::chrono::milliseconds (1));
        watcher.clear();
        appliedAt.store (0);
        // The restarts and appliedAt are cleared before the request, so both belong to this step.
        requested.store (valueOfText (plug.controller(), kTagLookaheadTime,
                                      std::to_string (static_cast<int> (ms)).c_str(), report));
        const auto giveUp = Clock::now() + kGiveUp;
        while (watcher.restarts().empty() && Clock::now() < giveUp)
            pumpUiThread (*host, std::chrono::milliseconds (1));
        // One tick more: a second request for the same change would come now.
        for (auto more = Clock::now() + std::chrono::milliseconds (40); Clock::now() < more;)
            pumpUiThread (*host, std::chrono::milliseconds (1));

        const auto restarts = watcher.restarts();
        // Exactly one request per change: none, or a repeat during the extra tick, fails.
        if (!report.expectEqual (restarts.size(), 1u, name + ": restart requests"))
            continue;
        // Rebuilds the time point from the stored count.
        const Clock::time_point applied{Clock::duration (appliedAt.load())};
        const auto after =
            std::chrono::duration_cast<std::chrono::milliseconds> (restarts[0].at - applied);
        // appliedAt of 0 means the audio thread never applied the change, which also fails.
        report.expect (appliedAt.load() != 0 && after <= kWithin,
                       name + ": the restart came " + std::to_string (after.count()) +
                           " ms after the block that applied it, more than " +
                           std::to_string (kWithin.count()));
        report.expect (restarts[0].thread == uiThread, name + ": the restart is on the UI thread");
        report.expectEqual (restarts[0].latency, samples, name + ": latency read at the restart");
    }
    stop.store (true);
    audio.join();
    // Puts the provider's own handler back before the watcher goes out of scope.
    plug.controller()->setComponentHandler (&plug.handler());
}

// A host that terminates the processor without disconnecting it first, while the controller
// lives on: nothing of the processor may be left behind for the controller to reach.
void checkTerminateWithoutDisconnect (Module& module, Report& report)
{
    // Three runs: message fallback with deactivation, host exchange with deactivation, and host
    // exchange left active.
    for (auto [hostExchange, deactivate] :
         {std::pair{false, true}, std::pair{true, true}, std::pair{true, false}})
    {
        std::string name = std::string (hostExchange ? "host data exchange" : "message fallback") +
                           (deactivate ? "" : ", still active");
        // With false, the host answers no IDataExchangeHandler query, so no queue can be opened.
        HostContext host (hostExchange);
        FUnknown* context = static_cast<IHostApplication*> (&host);
        IComponent* component = nullptr;
        IEditController* controller = nullptr;
        IPluginFactory* factory = module.factory();
        if (!report.expect (
                factory->createInstance (kProcessorCid.toTUID(), IComponent::iid,
                                         reinterpret_cast<void**> (&component)) == kResultOk &&
                    factory->createInstance (kControllerCid.toTUID(), IEditController::iid,
                                             reinterpret_cast<void**> (&controller)) == kResultOk,
                name + ": create both"))
            return;
        component->initialize (context);
        controller->initialize (context);
        FUnknownPtr<IConnectionPoint> componentPoint (component);
        FUnknownPtr<IConnectionPoint> controllerPoint (controller);
        // Connected both ways here and never disconnected.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        FUnknownPtr<IAudioProcessor> processor (component);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
        processor->setupProcessing (setup);
        report.expect (component->setActive (true) == kResultOk, name + ": activate");
        // With the exchange offered, activation must open exactly one queue.
        if (hostExchange)
            report.expectEqual (host.dataExchange().openQueueCount(), 1u, name + ": queue open");
        if (deactivate)
            component->setActive (false);
        report.expect (component->terminate() == kResultOk, name + ": terminate");
        // The host may go away now: the processor holds no queue with it any more.
        report.expectEqual (host.dataExchange().openQueueCount(), 0u,
                            name + ": no queue left open after terminate");
        // Drops the smart pointer's reference before the component's own release.
        processor = nullptr;
        component->release();
        controller->terminate();
        controller->release();
    }
}

// A host context that counts the references taken to it (the SDK's host classes count none).
class CountingHostContext : public HostContext
{
public:
    // Every addRef and release moves the count read by references(). Nothing is deleted at zero,
    // because a unique_ptr owns the context.
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return ++held; }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return --held; }
    uint32 references() const { return held; }

private:
    std::atomic<uint32> held{0};
};

// Two hosts in one process share the module's one factory, each with a host context of its
// own. The second goes first and its context with it: nothing in the module may still hold
// that context, or the first host's unload calls into freed memory.
void checkTwoHostsAtOnce (const std::string& bundle, std::vector<std::string>& failures)
{
    Report report (failures);
    // Owned by a unique_ptr, so a release to zero never deletes it.
    auto firstHost = std::make_unique<CountingHostContext>();
    auto first = loadModule (bundle, report);
    if (!first)
        return;
    auto firstPlug = std::make_unique<PlugProvider> (*first, *firstHost);
    report.expect (firstPlug->ok(), "first plug provider: " + firstPlug->error());
    {
        auto secondHost = std::make_unique<CountingHostContext>();
        // The same bundle loaded a second time, as a second host in the process would.
        auto second = loadModule (bundle, report);
        if (!second)
            return;
        {
            PlugProvider secondPlug (*second, *secondHost);
            report.expect (secondPlug.ok(), "second plug provider: " + secondPlug.error());
        }
        // Unloads the second module, running its exit, before that context's count is read.
        second.reset();
        report.expectEqual (secondHost->references(), 0u,
                            "references to the second host's context after its unload");
    }
    // The first module must still answer after the second one's unload.
    report.expect (first->factory()->countClasses() == 2, "the first host's factory still works");
    firstPlug.reset();
    report.expectEqual (firstHost->references(), 0u,
                        "references to the first host's context once its plug-in is gone");
    // Unloaded last, after its plug-in is gone and its context's count has been checked.
    first.reset();
}

// Each name selects one check. All but TwoHostsAtOnce run through withModule; TwoHostsAtOnce loads
// its own two modules.
const std::vector<ModuleCheck> kChecks = {
    {"Factory", withModule<checkFactory>},
    {"Create", withModule<checkCreate>},
    {"FreshState", withModule<checkFreshState>},
    {"StateRoundTrip", withModule<checkStateRoundTrip>},
    {"SelectorState", withModule<checkSelectorState>},
    {"HostileState", withModule<checkHostileState>},
    {"Buses", withModule<checkBuses>},
    {"Arrangements", withModule<checkArrangements>},
    {"SampleSizes", withModule<checkSampleSizes>},
    {"Latency", withModule<checkLatency>},
    {"SyncLatency", withModule<checkSyncLatency>},
    {"LatencyWithoutEditor", withModule<checkLatencyWithoutEditor>},
    {"TerminateWithoutDisconnect", withModule<checkTerminateWithoutDisconnect>},
    {"TwoHostsAtOnce", checkTwoHostsAtOnce},
};

} // namespace

const std::vector<ModuleCheck>& moduleChecks()
{
    return kChecks;
}

// Runs one check against the bundle and returns its failure texts; an empty vector means it
// passed.
std::vector<std::string> runModuleCheck (const ModuleCheck& check, const std::string& bundlePath)
{
    std::vector<std::string> failures;
    check.run (bundlePath, failures);
    return failures;
}

} // namespace TestHost
