// Prints what the built bundle costs through the test host's process session, as a DAW runs it
// (the VST 3 ABI, stereo, on a thread of its own), beside LSP's and Calf's gates through lilv in
// the same run, and the worst process call while settings change.
//
//   bundle_bench [--block N] [--rate HZ] [--no-changes] [bundle [baseline-bundle...]]
//
// The steady lines run at 48 kHz in 512-frame blocks unless told otherwise; the changes always at
// 48 and 192 kHz, in blocks of that length. The bundle defaults to the one built with this tree;
// baseline bundles are timed beside it.
#include "LspGate.h"
#include "TestHost.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::Vst::ParamID;
using Settings = std::vector<std::pair<std::string, std::string>>; // title, value text

// The steady lines' rate and every block's length; --rate and --block set them.
double gRate = 48000.0;
int32 gBlock = 512;
// Changes also at a high rate, where a long lookahead needs the most memory.
constexpr double kChangeRates[] = {48000.0, 192000.0};
constexpr int kRuns = 9; // steady timing: best of these
// Whole blocks for a stretch of audio at the steady rate, at least one.
int blocksFor (double seconds)
{
    return std::max (1, static_cast<int> (std::lround (seconds * gRate / gBlock)));
}
int blocksPerRun()
{
    return blocksFor (10.0);
}
// Every fade and crossfade is over after 2 s.
int prerollBlocks()
{
    return blocksFor (2.0);
}
// The test signal repeats after about 2 s.
int signalBlocks()
{
    return blocksFor (2.0);
}
constexpr int kChangePasses = 3;               // changes: passes of kChanges each
constexpr int kChanges = 8;                    // per pass
constexpr double kSecondsBetweenChanges = 0.5; // at every rate
constexpr double kDefaultsGoal = 0.35;         // ours / LSP at the defaults, at most
constexpr double kHeaviestGoal = 1.0;          // ours / a peer at the heaviest setting, at most
constexpr double kAutomatedGoal = 1.3;         // automated cut filter / static, at most
constexpr int kAutomationPeriod = 4;           // blocks from one cut-filter move to the next
constexpr double kWorstCallGoal = 4.0;         // worst call / median call while changing, at most

// Noise in bursts that open and close either gate at its defaults: 150 ms with peaks of -4 dBFS,
// then 350 ms with peaks of -40 dBFS. The side chain bursts on another beat: 120 ms loud
// in every 400 ms. A steady signal is -6 dBFS throughout instead, which holds the gate open, so
// that only a change moves the output.
struct Signal
{
    std::vector<float> data[4]; // input left, right, side chain left, right
    explicit Signal (bool steady = false)
    {
        uint32_t state = 7;
        const int32 frames = gBlock * signalBlocks();
        const auto samples = [] (double seconds)
        { return static_cast<int32> (std::lround (seconds * gRate)); };
        const int32 period = samples (0.5), loud = samples (0.15);
        const int32 sidePeriod = samples (0.4), sideLoud = samples (0.12);
        for (auto& row : data)
            row.resize (static_cast<size_t> (frames));
        for (int32 i = 0; i < frames; ++i)
        {
            const float burst = i % period < loud ? 0.6f : 0.01f;
            const float sideBurst = i % sidePeriod < sideLoud ? 0.5f : 0.01f;
            for (int32 c = 0; c < 4; ++c)
            {
                state = state * 1664525u + 1013904223u;
                const float noise = static_cast<float> (static_cast<int32_t> (state)) * 4.6566e-10f;
                data[c][static_cast<size_t> (i)] =
                    steady ? 0.5f : (c < 2 ? burst : sideBurst) * noise;
            }
        }
    }
    const float* block (int32 channel, int b) const
    {
        return data[channel].data() + static_cast<size_t> ((b % signalBlocks()) * gBlock);
    }
};

// Something that processes stereo blocks: a VST 3 bundle or one of LSP's gates.
class Subject
{
public:
    virtual ~Subject() = default;
    virtual float* in (int32 channel) = 0;
    virtual float* side (int32 channel) = 0; // null without a side chain
    virtual void process() = 0;
    // Host work between blocks that is not the plug-in's cost (meter delivery).
    virtual void between() {}
};

void feed (Subject& subject, const Signal& signal, int b)
{
    for (int32 c = 0; c < 2; ++c)
    {
        std::copy_n (signal.block (c, b), gBlock, subject.in (c));
        if (float* side = subject.side (c))
            std::copy_n (signal.block (2 + c, b), gBlock, side);
    }
}

// The bundle through the test host, with the host's data-exchange queue for its meter blocks.
class Bundle : public Subject
{
public:
    Bundle (const std::string& path, bool sideChain, std::string& error, double rate = gRate)
        : host (true), withSideChain (sideChain)
    {
        module = TestHost::Module::load (path, error);
        if (!module)
            return;
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        if (!plug->ok())
        {
            error = "the plug-in did not start: " + plug->error();
            return;
        }
        session = std::make_unique<TestHost::ProcessSession> (
            *plug, rate, gBlock, TestHost::BusLayout{2, sideChain ? 2 : 0, 2});
        if (session->start() != kResultOk)
        {
            error = "the plug-in refused the stereo set-up";
            session.reset();
            return;
        }
        Steinberg::Vst::IEditController* controller = plug->controller();
        for (int32 i = 0; controller && i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;
            std::string title;
            for (const Steinberg::Vst::TChar* t = info.title; *t; ++t)
                title += static_cast<char> (*t);
            tags[title] = info.id;
        }
    }

    bool ok() const { return session != nullptr; }
    float* in (int32 channel) override { return session->in (channel); }
    float* side (int32 channel) override
    {
        return withSideChain ? session->side (channel) : nullptr;
    }
    float* out (int32 channel) { return session->out (channel); }
    void process() override { session->run (gBlock); }
    void between() override { host.dataExchange().dispatch(); }
    Steinberg::Vst::ProcessContext& context() { return session->context(); }

    // Each setting as a change in the next block, read by the controller's own text conversion.
    bool set (const Settings& settings, std::string& error)
    {
        for (const auto& [title, text] : settings)
        {
            const auto found = tags.find (title);
            if (found == tags.end())
            {
                error = "no parameter \"" + title + "\"";
                return false;
            }
            Steinberg::Vst::String128 wide{};
            for (size_t i = 0; i < text.size() && i < 127; ++i)
                wide[i] = static_cast<Steinberg::Vst::TChar> (text[i]);
            double normalized = 0.0;
            if (plug->controller()->getParamValueByString (found->second, wide, normalized) !=
                kResultOk)
            {
                error = "\"" + title + "\" does not take \"" + text + "\"";
                return false;
            }
            // A text that the controller reads as some other value would time the wrong setting.
            Steinberg::Vst::String128 back{};
            plug->controller()->getParamStringByValue (found->second, normalized, back);
            std::string shown;
            for (const Steinberg::Vst::TChar* t = back; *t; ++t)
                shown += static_cast<char> (*t);
            if (shown.rfind (text, 0) != 0)
            {
                error = "\"" + title + "\" reads \"" + text + "\" as \"" + shown + "\"";
                return false;
            }
            session->inputChanges().add (found->second, 0, normalized);
        }
        return true;
    }

private:
    TestHost::HostContext host;
    bool withSideChain;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::unique_ptr<TestHost::ProcessSession> session;
    std::map<std::string, ParamID> tags;
};

class Lsp : public Subject
{
public:
    explicit Lsp (std::unique_ptr<LspGate> gate_) : gate (std::move (gate_)) {}
    float* in (int32 channel) override { return gate->in (channel); }
    float* side (int32 channel) override { return gate->side (channel); }
    void process() override { gate->run (gBlock); }

private:
    std::unique_ptr<LspGate> gate;
};

struct Calls
{
    std::vector<double> micros; // each process call
    double total = 0.0;
    double median() const
    {
        std::vector<double> sorted = micros;
        std::sort (sorted.begin(), sorted.end());
        return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    }
    double worst() const
    {
        return micros.empty() ? 0.0 : *std::max_element (micros.begin(), micros.end());
    }
};

// Whether the audio threads got the real-time priority that a DAW gives its audio thread.
std::atomic<bool> realTime{true};

// Runs blocks on a thread of its own, as a host's audio thread, at real-time priority when the
// system grants it; before (b) runs ahead of block b and after (b) once it is processed, both
// untimed, as does the host's work between blocks.
Calls runBlocks (Subject& subject, const Signal& signal, int first, int count,
                 const std::function<void (int)>& before = {},
                 const std::function<void (int)>& after = {})
{
    Calls calls;
    calls.micros.reserve (static_cast<size_t> (count));
    std::thread audio (
        [&]
        {
            sched_param priority{};
            priority.sched_priority = 70;
            if (pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) != 0)
                realTime = false;
            for (int b = first; b < first + count; ++b)
            {
                feed (subject, signal, b);
                if (before)
                    before (b);
                const auto start = std::chrono::steady_clock::now();
                subject.process();
                const auto stop = std::chrono::steady_clock::now();
                const double us = std::chrono::duration<double, std::micro> (stop - start).count();
                calls.micros.push_back (us);
                calls.total += us;
                if (after)
                    after (b);
                subject.between();
            }
        });
    audio.join();
    return calls;
}

// One steady line: a subject at one setting, timed over several runs.
struct Line
{
    std::string label;
    std::unique_ptr<Subject> subject;
    int position = 0;         // blocks processed so far
    double bestTotal = 1e300; // microseconds, the fastest run
    double median = 0.0;      // of the fastest run
    double calmestWorst = 1e300;
    std::function<void (int)> before; // untimed, ahead of each block
};

const Settings kDefaults = {};
const Settings kHeaviest = {
    {"Suppress Clicks", "Yes"},  {"Link Channels", "No"},   {"Duck", "Yes"},
    {"Lo-Cut Freq", "120"},      {"Hi-Cut Freq", "6000"},   {"Lookahead Time", "1000"},
    {"Sync Attack", "Yes"},      {"Sync Release", "Yes"},   {"Sync Hold Open", "Yes"},
    {"Sync Hold Closed", "Yes"}, {"Sync Delay Att", "Yes"}, {"Sync Force Rel", "Yes"},
};
// LSP's side-chain gate fed from its external side chain, both filters at their steepest and
// its longest lookahead.
const LspGate::Controls kLspHeaviest = {{"sci", 1.0f},  {"shpm", 3.0f},    {"shpf", 120.0f},
                                        {"slpm", 3.0f}, {"slpf", 6000.0f}, {"sla", 20.0f}};

// Calf's side-chain gate fed from its external side chain through its high-pass and low-pass
// ("Bandpass #2"), peak detection.
const LspGate::Controls kCalfHeaviest = {{"sc_route", 1.0f},
                                         {"sc_mode", 9.0f},
                                         {"f1_freq", 120.0f},
                                         {"f2_freq", 6000.0f},
                                         {"detection", 1.0f}};

std::unique_ptr<Subject> openBundle (const std::string& path, bool sideChain,
                                     const Settings& settings, const Signal& signal,
                                     std::string& why)
{
    auto bundle = std::make_unique<Bundle> (path, sideChain, why);
    if (!bundle->ok() || !bundle->set (settings, why))
        return nullptr;
    runBlocks (*bundle, signal, 0, prerollBlocks());
    return bundle;
}

std::unique_ptr<Subject> openLsp (const char* uri, const LspGate::Controls& controls,
                                  const Signal& signal, std::string& why)
{
    auto gate = LspGate::open (uri, gRate, gBlock, controls, why);
    if (!gate)
        return nullptr;
    auto lsp = std::make_unique<Lsp> (std::move (gate));
    runBlocks (*lsp, signal, 0, prerollBlocks());
    return lsp;
}

void printLine (const Line& line)
{
    if (!line.subject)
        return;
    const double nsPerFrame = line.bestTotal * 1000.0 / (blocksPerRun() * gBlock);
    std::printf ("  %-44s %8.2f ns/frame %7.0fx real time   median call %6.1f us, worst %6.1f us\n",
                 line.label.c_str(), nsPerFrame, 1e9 / gRate / nsPerFrame, line.median,
                 line.calmestWorst);
}

void printRatio (const char* what, const Line& ours, const Line& other, double goal)
{
    if (!ours.subject || !other.subject)
        return;
    const double ratio = ours.bestTotal / other.bestTotal;
    std::printf ("  %-44s %5.2fx  (goal at most %.2fx: %s)\n",
                 (ours.label.substr (0, ours.label.find (',')) + ", " + what).c_str(), ratio, goal,
                 ratio <= goal ? "met" : "not met");
}

// A change the processor must take without a long call: its settings before the first change,
// and what the change does each time (i counts the changes).
struct Change
{
    const char* name;
    Settings base;
    Settings (*settingsFor) (int i);
    double (*tempoFor) (int i); // null: the tempo stays at 120
};

const Change kChangeKinds[] = {
    {"Lookahead Time 10 / 1000 ms",
     {{"Lookahead Time", "10"}},
     [] (int i) -> Settings {
         return {{"Lookahead Time", i % 2 == 0 ? "1000" : "10"}};
     },
     nullptr},
    {"Sync Lookahead off / on (1/1 note)",
     {{"Lookahead Time", "10"}, {"Lookahead Notes Menu", "1/1"}},
     [] (int i) -> Settings {
         return {{"Sync Lookahead", i % 2 == 0 ? "Yes" : "No"}};
     },
     nullptr},
    {"A/B between 10 and 1000 ms lookahead",
     {{"Lookahead Time", "10"}},
     [] (int i) -> Settings {
         return {{"AB", i % 2 == 0 ? "B" : "A"}};
     },
     nullptr},
    {"tempo 120 / 60 with Sync Lookahead (1/2)",
     {{"Sync Lookahead", "Yes"}, {"Lookahead Notes Menu", "1/2"}},
     nullptr,
     [] (int i) { return i % 2 == 0 ? 60.0 : 120.0; }},
    {"Link Channels off / on",
     {},
     [] (int i) -> Settings {
         return {{"Link Channels", i % 2 == 0 ? "No" : "Yes"}};
     },
     nullptr},
};

// Set B of the A/B change gets the long lookahead; the others leave B alone.
bool prepareChange (Bundle& bundle, double rate, const Change& change, const Signal& signal,
                    std::string& why)
{
    std::vector<Settings> steps = {change.base};
    if (change.settingsFor && change.settingsFor (0).front().first == "AB")
        steps.insert (steps.end(), {{{"AB", "B"}}, {{"Lookahead Time", "1000"}}, {{"AB", "A"}}});
    int b = 0;
    for (const Settings& step : steps)
    {
        if (!bundle.set (step, why))
            return false;
        runBlocks (bundle, signal, b, 1);
        ++b;
    }
    // 2 s at the rate, so that the silence a longer lookahead starts with is over too.
    runBlocks (bundle, signal, b, static_cast<int> (std::lround (2.0 * rate / gBlock)));
    return true;
}

// Blocks from one change to the next at a rate.
int blocksBetweenChanges (double rate)
{
    return static_cast<int> (std::lround (kSecondsBetweenChanges * rate / gBlock));
}

// The change that a block of a pass carries: its index i, or -1 for none.
int changeAt (int offset, int period)
{
    return offset % period == 0 ? offset / period : -1;
}

void applyChange (Bundle& bundle, const Change& change, int i, std::string& error)
{
    if (change.settingsFor)
        bundle.set (change.settingsFor (i), error);
    if (change.tempoFor)
        bundle.context().tempo = change.tempoFor (i);
}

// For each change of a pass, the call where it takes effect, counted from the call it lands in.
// On a steady signal, which holds the gate open, only a change moves the output, and where it
// takes effect the output is at its lowest (the bottom of the mute fade, where the change has
// one); calls whose output stands still are passed over, since a longer lookahead plays silence
// for a while. The fade and the tempo's hold count samples, not the signal, so the timed passes
// take effect at the same calls.
bool findEffectCalls (const std::string& path, double rate, const Change& change,
                      std::vector<int>& effect, std::string& why)
{
    const Signal steady (true);
    Bundle bundle (path, false, why, rate);
    if (!bundle.ok() || !prepareChange (bundle, rate, change, steady, why))
        return false;
    const int first = prerollBlocks() + 4;
    const int period = blocksBetweenChanges (rate);
    std::vector<float> lowest; // per call; negative when its output stands still
    std::string error;
    runBlocks (
        bundle, steady, first, kChanges * period,
        [&] (int b)
        {
            if (const int i = changeAt (b - first, period); i >= 0)
                applyChange (bundle, change, i, error);
        },
        [&] (int)
        {
            const float start = bundle.out (0)[0];
            float low = std::fabs (start);
            bool still = true;
            for (int32 c = 0; c < 2; ++c)
                for (int32 s = 0; s < gBlock; ++s)
                {
                    const float v = bundle.out (c)[s];
                    still = still && v == start;
                    low = std::min (low, std::fabs (v));
                }
            lowest.push_back (still ? -1.0f : low);
        });
    if (!error.empty())
    {
        why = error;
        return false;
    }
    effect.assign (kChanges, 0);
    for (int i = 0; i < kChanges; ++i)
    {
        float low = -1.0f;
        for (int k = 0; k < period; ++k)
        {
            const float v = lowest[static_cast<size_t> (i * period + k)];
            if (v >= 0.0f && (low < 0.0f || v < low))
            {
                low = v;
                effect[static_cast<size_t> (i)] = k;
            }
        }
    }
    return true;
}

struct ChangeFigures
{
    double median = 0.0;        // every call of the passes
    double worst = 0.0;         // every call of the passes
    double steadyWorst = 0.0;   // as many calls again, with no change
    double changeWorst = 0.0;   // the calls a change lands in or takes effect in
    double changeTypical = 0.0; // the slower of those two calls, each its median over the changes
};

double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Over every pass of the same changes; the first pass meets the memory allocator fresh, the later
// ones as it has been left.
bool timeChange (const std::string& path, double rate, const Change& change, const Signal& signal,
                 ChangeFigures& figures, std::string& why)
{
    std::vector<int> effect;
    if (!findEffectCalls (path, rate, change, effect, why))
        return false;
    Bundle bundle (path, false, why, rate);
    if (!bundle.ok() || !prepareChange (bundle, rate, change, signal, why))
        return false;
    std::vector<double> all, landing, taking;
    int first = prerollBlocks() + 4;
    const int period = blocksBetweenChanges (rate);
    const int passBlocks = kChanges * period;
    for (int pass = 0; pass < kChangePasses; ++pass)
    {
        std::string error;
        const int passFirst = first;
        const Calls calls =
            runBlocks (bundle, signal, first, passBlocks,
                       [&] (int b)
                       {
                           if (const int i = changeAt (b - passFirst, period); i >= 0)
                               applyChange (bundle, change, i, error);
                       });
        first += passBlocks;
        if (!error.empty())
        {
            why = error;
            return false;
        }
        all.insert (all.end(), calls.micros.begin(), calls.micros.end());
        for (int i = 0; i < kChanges; ++i)
        {
            const auto call = static_cast<size_t> (i * period);
            landing.push_back (calls.micros[call]);
            taking.push_back (
                calls.micros[call + static_cast<size_t> (effect[static_cast<size_t> (i)])]);
        }
    }
    const Calls steady = runBlocks (bundle, signal, first, kChangePasses * passBlocks);
    figures.median = medianOf (all);
    figures.worst = *std::max_element (all.begin(), all.end());
    figures.steadyWorst = steady.worst();
    figures.changeWorst = std::max (*std::max_element (landing.begin(), landing.end()),
                                    *std::max_element (taking.begin(), taking.end()));
    figures.changeTypical = std::max (medianOf (landing), medianOf (taking));
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> paths;
    bool changes = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "--block" || arg == "--rate") && i + 1 < argc)
        {
            const double value = std::atof (argv[++i]);
            if (arg == "--block" && value >= 1.0 && value <= 8192.0)
                gBlock = static_cast<int32> (value);
            else if (arg == "--rate" && value >= 8000.0 && value <= 384000.0)
                gRate = value;
            else
            {
                std::fprintf (stderr, "bundle_bench: --block takes 1 to 8192 frames, --rate 8000 "
                                      "to 384000 Hz\n");
                return 2;
            }
        }
        else if (arg == "--no-changes")
            changes = false;
        else if (!arg.empty() && arg[0] == '-')
        {
            std::fprintf (stderr, "usage: bundle_bench [--block N] [--rate HZ] [--no-changes] "
                                  "[bundle [baseline-bundle...]]\n");
            return 2;
        }
        else
            paths.push_back (arg);
    }
    std::vector<std::pair<std::string, std::string>> bundles = {
        {"this build", !paths.empty() ? paths[0] : KLARVINE_BUNDLE}};
    for (size_t i = 1; i < paths.size(); ++i)
        bundles.emplace_back (paths.size() > 2 ? "baseline " + std::to_string (i) : "baseline",
                              paths[i]);
    // A fixed threshold: every large block comes from the system and goes back to it, as the first
    // ones of a session do, instead of the allocator's history deciding what a change costs.
    mallopt (M_MMAP_THRESHOLD, 128 * 1024);
    const Signal signal;

    std::printf ("Cost per process call, %.0f kHz stereo, %d-frame blocks of noise bursts that "
                 "open and close\nthe gate, on a thread of its own. Best of %d runs of %.0f s; the "
                 "worst call is the lowest\nof the runs' worst.\n",
                 gRate / 1000.0, gBlock, kRuns, blocksPerRun() * gBlock / gRate);
    // Other work on the machine moves every figure; the load says how much there was.
    double load = 0.0;
    if (FILE* file = std::fopen ("/proc/loadavg", "r"))
    {
        if (std::fscanf (file, "%lf", &load) != 1)
            load = 0.0;
        std::fclose (file);
    }
    std::printf ("  machine    %u hardware threads, load average %.1f\n",
                 std::thread::hardware_concurrency(), load);
    for (const auto& [label, path] : bundles)
        std::printf ("  %-10s %s\n", label.c_str(), path.c_str());

    // Per bundle: defaults, heaviest, heaviest with the low cut moving; then the peers.
    std::vector<Line> lines;
    const size_t n = bundles.size();
    for (int kind = 0; kind < 3; ++kind)
        for (const auto& [label, path] : bundles)
        {
            static const char* const kKinds[] = {", defaults", ", heaviest",
                                                 ", heaviest, Lo-Cut moving"};
            Line line;
            line.label = label + kKinds[kind];
            std::string why;
            line.subject =
                openBundle (path, kind != 0, kind != 0 ? kHeaviest : kDefaults, signal, why);
            if (!line.subject)
                std::printf ("  %s was not timed: %s\n", line.label.c_str(), why.c_str());
            else if (kind == 2)
            {
                // A new cutoff every few blocks, between two an octave apart, so the glide never
                // settles; set before the block, untimed, as a host's automation arrives.
                auto* bundle = static_cast<Bundle*> (line.subject.get());
                line.before = [bundle] (int b)
                {
                    std::string error;
                    if (b % kAutomationPeriod == 0)
                        bundle->set ({{"Lo-Cut Freq", b / kAutomationPeriod % 2 ? "240" : "120"}},
                                     error);
                };
            }
            line.position = prerollBlocks();
            lines.push_back (std::move (line));
        }
    struct Peer
    {
        const char* label;
        const char* uri;
        const LspGate::Controls* controls;
    };
    static const LspGate::Controls kNone = {};
    const Peer peers[] = {
        {"LSP Gate Stereo, defaults", "http://lsp-plug.in/plugins/lv2/gate_stereo", &kNone},
        {"LSP Sidechain Gate Stereo, filters, lookahead",
         "http://lsp-plug.in/plugins/lv2/sc_gate_stereo", &kLspHeaviest},
        {"Calf Sidechain Gate, filters", "http://calf.sourceforge.net/plugins/SidechainGate",
         &kCalfHeaviest},
    };
    for (const Peer& peer : peers)
    {
        Line line;
        line.label = peer.label;
        std::string why;
        line.subject = openLsp (peer.uri, *peer.controls, signal, why);
        if (!line.subject)
            std::printf ("  %s was not timed: %s\n", peer.label, why.c_str());
        line.position = prerollBlocks();
        lines.push_back (std::move (line));
    }
    const Line& lspDefaults = lines[3 * n];
    const Line& lspHeaviest = lines[3 * n + 1];
    const Line& calfHeaviest = lines[3 * n + 2];

    // Runs interleaved, so that a busy spell of the machine is shared out.
    for (int run = 0; run < kRuns; ++run)
        for (Line& line : lines)
        {
            if (!line.subject)
                continue;
            const Calls calls =
                runBlocks (*line.subject, signal, line.position, blocksPerRun(), line.before);
            line.position += blocksPerRun();
            if (calls.total < line.bestTotal)
            {
                line.bestTotal = calls.total;
                line.median = calls.median();
            }
            line.calmestWorst = std::min (line.calmestWorst, calls.worst());
        }

    std::printf ("\n");
    for (const Line& line : lines)
        printLine (line);

    std::printf ("  audio thread at %s\n",
                 realTime ? "real-time priority (SCHED_FIFO 70)"
                          : "normal priority (real-time refused): expect noisier figures");

    std::printf ("\nRatios by total time:\n");
    for (size_t i = 0; i < n; ++i)
    {
        printRatio ("defaults / LSP", lines[i], lspDefaults, kDefaultsGoal);
        printRatio ("heaviest / LSP", lines[n + i], lspHeaviest, kHeaviestGoal);
        printRatio ("heaviest / Calf", lines[n + i], calfHeaviest, kHeaviestGoal);
        printRatio ("Lo-Cut moving / heaviest", lines[2 * n + i], lines[n + i], kAutomatedGoal);
    }
    if (!changes)
        return 0;

    std::printf (
        "\nWorst process call over the median call while a setting changes every 0.5 s (defaults\n"
        "otherwise; %d changes in all; memory above 128 KiB from the system each time):\n"
        "  every call    all calls of the run, with whatever the machine did meanwhile;\n"
        "  no change     as many calls again without a change: the machine's jitter alone;\n"
        "  change calls  only the calls that a change lands in and the calls where it takes "
        "effect\n"
        "                (the lowest output after it on a steady signal: the bottom of the mute\n"
        "                fade, where it has one);\n"
        "  typical       the slower of those two calls, each as its median over the changes.\n"
        "The goal, at most %.0fx, is judged on the change calls.\n",
        kChanges * kChangePasses, kWorstCallGoal);
    for (double rate : kChangeRates)
    {
        std::printf ("  at %3.0f kHz %45s median   every  no change  change calls  typical\n",
                     rate / 1000.0, "");
        for (const Change& change : kChangeKinds)
            for (const auto& [label, path] : bundles)
            {
                ChangeFigures figures;
                std::string why;
                if (!timeChange (path, rate, change, signal, figures, why))
                {
                    std::printf ("    %-42s %-10s not timed: %s\n", change.name, label.c_str(),
                                 why.c_str());
                    continue;
                }
                const double m = figures.median;
                std::printf ("    %-42s %-10s %5.1f us %6.1fx %9.1fx %12.1fx %7.1fx  %s\n",
                             change.name, label.c_str(), m, figures.worst / m,
                             figures.steadyWorst / m, figures.changeWorst / m,
                             figures.changeTypical / m,
                             figures.changeWorst / m <= kWorstCallGoal ? "met" : "not met");
            }
    }
    return 0;
}
