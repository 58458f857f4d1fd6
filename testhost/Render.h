// The render command: an audio file (or the built-in demo) through the plug-in, offline, driven
// block by block as a DAW bounces a track.
//
// How the plug-in is driven, so that anyone can drive it the same way and compare:
// 1. The bundle is loaded, processor and controller created and connected (PlugProvider);
//    setBusArrangements with the file's channel count (1 or 2) for input and output, and the
//    side chain's when there is one, then setupProcessing (the file's rate, the block size),
//    the side-chain bus activated, setActive, setProcessing.
// 2. Each setting becomes a parameter change at offset 0 of the first block: the title finds
//    the parameter in the controller's list, the controller's own text conversion reads the
//    value, which must lie within what the parameter takes (RenderParams.h).
// 3. A pre-roll of kPrerollSeconds of silence runs first (its output is not written), with the
//    project time counting up to 0 at the file's first sample, so lookahead fades are over.
// 4. Then the file, in blocks of the block size, until its first short read (whatever length
//    its header gives), followed by as many samples of silence as the plug-in's latency; the
//    output is written from the latency's sample on, so it lines up with the input. A side
//    chain that ends first is followed by silence. The process context carries the tempo (4/4)
//    and the project time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TestHost
{

constexpr double kPrerollSeconds = 0.25;
// The sample rates the command takes; a file outside them is refused before anything runs.
constexpr int32_t kMinSampleRate = 8000;
constexpr int32_t kMaxSampleRate = 768000;

struct RenderOptions
{
    std::string bundle;
    std::string input;  // empty: the built-in demo
    std::string output; // empty: beside the input, "-gated" added to its name
    std::string sideChain;
    std::vector<std::pair<std::string, std::string>> settings; // title, value text
    double tempo{120.0};
    int32_t blockSize{512};
    // Called with the share done (0..1) every few blocks of an input longer than ten seconds;
    // may be empty.
    std::function<void (double)> progress;
};

struct RenderResult
{
    std::string output;
    int64_t frames{0};
    int32_t channels{0};
    double sampleRate{0.0};
    uint32_t latency{0};
    // One line each: an input or side chain that ended before its header's length or whose
    // reading failed, a side chain shorter than the input. The output holds what was read.
    std::vector<std::string> warnings;
};

// Renders; false with a one-line reason in error. The output is written under a temporary
// name and renamed at the end, so a failed render leaves no file behind.
bool render (const RenderOptions& options, RenderResult& result, std::string& error);

// From here on, SIGINT, SIGTERM and SIGHUP remove the temporary file of a render under way
// before the process ends by the signal as it would have. For a program that renders.
void removePartialFileOnSignals();

// The built-in demo: a drum-like loop over a noise floor, stereo at 48 kHz, 8 seconds.
std::vector<float> demoLoop (int32_t& channels, double& sampleRate);

// Writes interleaved float samples as a 32-bit float WAV file; false with a reason on failure.
bool writeWav (const std::string& path, const std::vector<float>& interleaved, int32_t channels,
               double sampleRate, std::string& error);

} // namespace TestHost
