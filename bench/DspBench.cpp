// Prints the cost of each DSP piece in nanoseconds per stereo frame (48 kHz, 512-frame blocks).
#include "BandSplitFilterBank.h"
#include "CutFilter.h"
#include "DisplayHistory.h"
#include "ScopedFlushDenormals.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using Dsp::BandSplitFilterBank;
using Dsp::CutFilter;
using Dsp::DisplayHistory;
using Dsp::ScopedFlushDenormals;

namespace
{
// Every figure is divided by the stereo frames of one run, 2048 × 512 = 1,048,576, so the result
// is in nanoseconds per frame.
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr int32_t kBlocks = 2048; // about 22 s of audio per run
// Each bench runs this many times and only the fastest run is printed, which keeps out runs slowed
// by other work on the machine.
constexpr int kRuns = 5;

// Both rows are kBlock samples long. Because left and right are declared before rows, they are
// built first, so rows can point at their buffers and be handed to the block calls as a float**.
struct Stereo
{
    std::vector<float> left, right;
    float* rows[2];
    Stereo() : left (kBlock), right (kBlock), rows{left.data(), right.data()} {}
};

// A linear congruential generator with a fixed seed, so every run and every bench gets the same
// noise. Each state, read as a signed 32-bit integer and scaled by about 2^-31, gives a sample in
// about [-1, 1). Left and right take alternate states, so the two channels differ.
void fillNoise (Stereo& s)
{
    uint32_t state = 1;
    for (int32_t i = 0; i < kBlock; ++i)
    {
        state = state * 1664525u + 1013904223u;
        s.left[i] = static_cast<float> (static_cast<int32_t> (state)) * 4.6566e-10f;
        state = state * 1664525u + 1013904223u;
        s.right[i] = static_cast<float> (static_cast<int32_t> (state)) * 4.6566e-10f;
    }
}

// Each bench adds its output into this volatile, so the compiler cannot drop the filter work as
// unused.
volatile float sink = 0.0f;

// Runs block(blockIndex) kBlocks times per run and prints the best run.
template <typename Block> void measure (const char* name, Block&& block)
{
    // Starts far above any real time, so the first run always replaces it.
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < kBlocks; ++b)
            block (b);
        const auto stop = std::chrono::steady_clock::now();
        best = std::min (best, std::chrono::duration<double, std::nano> (stop - start).count());
    }
    std::printf ("%-44s %8.2f ns per stereo frame\n", name,
                 best / (static_cast<double> (kBlocks) * kBlock));
}

// How a bench hands the filters their samples.
enum class Call
{
    // The values are used as indexes 0, 1 and 2 into cutNames and bankNames, so this order must
    // match the rows of both tables.
    kPerChannel, // channel by channel
    kPerFrame,   // both channels of a frame at once
    kPerBlock,   // a block at a time
};

void benchCutFilter (const char* name, bool low, bool high, bool glide, Call call, const Stereo& in)
{
    // The filter is set up once, with its targets and then selectPath, outside the timing. Only
    // gliding changes targets inside the timed lambda.
    CutFilter f;
    f.setSampleRate (kRate);
    f.setChannels (2);
    f.setLowCutTarget (120.0f, low);
    f.setHighCutTarget (6000.0f, high);
    f.selectPath();
    Stereo work;
    measure (name,
             [&] (int32_t b)
             {
                 // With glide on, odd and even blocks alternate between 100 and 1000 Hz low and
                 // between 4000 and 8000 Hz high.
                 if (glide) // a new target every block keeps both cutoffs gliding
                 {
                     f.setLowCutTarget (b % 2 == 0 ? 100.0f : 1000.0f, low);
                     f.setHighCutTarget (b % 2 == 0 ? 4000.0f : 8000.0f, high);
                 }
                 float acc = 0.0f;
                 if (call == Call::kPerBlock)
                 {
                     // filterBlock works in place on work.rows, so the input is copied in first.
                     // The copy is inside the timed lambda and counts in the figure.
                     work.left = in.left;
                     work.right = in.right;
                     f.filterBlock (work.rows, 2, kBlock);
                     for (int32_t i = 0; i < kBlock; ++i)
                         acc += work.left[i] + work.right[i];
                 }
                 // The call check is part of each loop condition, so only the path picked by call
                 // runs. Its output is summed so the work stays live.
                 for (int32_t i = 0; i < kBlock && call == Call::kPerFrame; ++i)
                 {
                     float frame[2] = {in.left[i], in.right[i]};
                     f.filterFrame (frame, 2);
                     acc += frame[0] + frame[1];
                 }
                 for (int32_t i = 0; i < kBlock && call == Call::kPerChannel; ++i)
                 {
                     acc += f.filterSample (in.left[i], 0);
                     acc += f.filterSample (in.right[i], 1);
                 }
                 sink = sink + acc;
             });
}
} // namespace

void benchGateEngine(); // GateEngineBench.cpp

int main()
{
    Stereo in;
    fillNoise (in);
    // This guard lasts until main returns, so it covers every bench below, including
    // benchGateEngine.
    ScopedFlushDenormals noDenormals;

    const char* const cutNames[3][4] = {
        {"CutFilter, both sides off", "CutFilter, low cut on", "CutFilter, both sides on",
         "CutFilter, both sides on and gliding"},
        {"CutFilter frames, both sides off", "CutFilter frames, low cut on",
         "CutFilter frames, both sides on", "CutFilter frames, both sides on and gliding"},
        {"CutFilter blocks, both sides off", "CutFilter blocks, low cut on",
         "CutFilter blocks, both sides on", "CutFilter blocks, both sides on and gliding"}};
    for (Call call : {Call::kPerChannel, Call::kPerFrame, Call::kPerBlock})
    {
        // names is a pointer to the row of cutNames picked by the enum value.
        const auto names = cutNames[static_cast<int> (call)];
        benchCutFilter (names[0], false, false, false, call, in);
        benchCutFilter (names[1], true, false, false, call, in);
        benchCutFilter (names[2], true, true, false, call, in);
        benchCutFilter (names[3], true, true, true, call, in);
    }

    // Channel by channel through processSample, as one pair through processPair, or a block at a
    // time through processBlock.
    const char* const bankNames[3] = {"BandSplitFilterBank, five crossovers",
                                      "BandSplitFilterBank pairs, five crossovers",
                                      "BandSplitFilterBank blocks, five crossovers"};
    for (Call call : {Call::kPerChannel, Call::kPerFrame, Call::kPerBlock})
    {
        BandSplitFilterBank bank;
        bank.setSampleRate (kRate);
        bank.setChannels (2);
        std::vector<float> gainBlock (kBlock);
        Stereo out;
        measure (bankNames[static_cast<int> (call)],
                 [&] (int32_t b)
                 {
                     // The gain alternates between 1.0 for four blocks and 0.05 for four, so the
                     // bank sees both gains during a run.
                     const float gain = b % 8 < 4 ? 1.0f : 0.05f;
                     float acc = 0.0f;
                     if (call == Call::kPerBlock)
                     {
                         // The gain row is refilled inside the timed lambda, and both channels
                         // share it.
                         std::fill (gainBlock.begin(), gainBlock.end(), gain);
                         const float* x[2] = {in.rows[0], in.rows[1]};
                         const float* g[2] = {gainBlock.data(), gainBlock.data()};
                         bank.processBlock (x, g, out.rows, 2, kBlock);
                         for (int32_t i = 0; i < kBlock; ++i)
                             acc += out.left[i] + out.right[i];
                     }
                     // The frame and channel paths take one gain per call instead of a row.
                     const float gains[2] = {gain, gain};
                     for (int32_t i = 0; i < kBlock && call != Call::kPerBlock; ++i)
                     {
                         float y[2] = {0.0f, 0.0f};
                         if (call == Call::kPerFrame)
                         {
                             const float x[2] = {in.left[i], in.right[i]};
                             bank.processPair (0, x, gains, y);
                         }
                         else
                         {
                             bank.processSample (in.left[i], 0, gain, &y[0]);
                             bank.processSample (in.right[i], 1, gain, &y[1]);
                         }
                         acc += y[0] + y[1];
                     }
                     sink = sink + acc;
                 });
    }

    {
        DisplayHistory history;
        history.setSampleRate (static_cast<float> (kRate));
        history.setSpan (10.0f);
        history.setInputChannels (2);
        history.setOutputChannels (2);
        history.setDetectorChannels (2);
        history.setGateChannels (1);
        const float gain[1] = {0.5f};
        measure ("DisplayHistory, all trackers and publish",
                 [&] (int32_t)
                 {
                     // Every frame goes through each tracker, and publish is called once per block
                     // of kBlock frames.
                     for (int32_t i = 0; i < kBlock; ++i)
                     {
                         const float detector[2] = {in.left[i], in.right[i]};
                         history.trackInput (in.rows, i);
                         history.trackGate (gain, 0);
                         history.trackOutput (in.rows, i);
                         history.collectDetector (detector);
                     }
                     history.publish (kBlock);
                     history.dataReady = false;
                 });
    }

    // This times only building and dropping a guard once per block, while the outer guard in main
    // is still in force.
    measure ("ScopedFlushDenormals, once per block",
             [&] (int32_t)
             {
                 ScopedFlushDenormals guard;
                 sink = sink + 1.0f;
             });

    // Runs last, still under the denormal guard that main set up at its start.
    benchGateEngine();
    return 0;
}
