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

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr int32_t kBlocks = 2048; // about 22 s of audio per run
constexpr int kRuns = 5;

struct Stereo
{
    std::vector<float> left, right;
    float* rows[2];
    Stereo() : left (kBlock), right (kBlock), rows{left.data(), right.data()} {}
};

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

volatile float sink = 0.0f;

// Runs block(blockIndex) kBlocks times per run and prints the best run.
template <typename Block> void measure (const char* name, Block&& block)
{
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

void benchCutFilter (const char* name, bool low, bool high, bool glide, const Stereo& in)
{
    CutFilter f;
    f.setSampleRate (kRate);
    f.setChannels (2);
    f.setLowCutTarget (120.0f, low);
    f.setHighCutTarget (6000.0f, high);
    f.selectPath();
    measure (name,
             [&] (int32_t b)
             {
                 if (glide) // a new target every block keeps both cutoffs gliding
                 {
                     f.setLowCutTarget (b % 2 == 0 ? 100.0f : 1000.0f, low);
                     f.setHighCutTarget (b % 2 == 0 ? 4000.0f : 8000.0f, high);
                 }
                 float acc = 0.0f;
                 for (int32_t i = 0; i < kBlock; ++i)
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
    ScopedFlushDenormals noDenormals;

    benchCutFilter ("CutFilter, both sides off", false, false, false, in);
    benchCutFilter ("CutFilter, low cut on", true, false, false, in);
    benchCutFilter ("CutFilter, both sides on", true, true, false, in);
    benchCutFilter ("CutFilter, both sides on and gliding", true, true, true, in);

    {
        BandSplitFilterBank bank;
        bank.setSampleRate (kRate);
        bank.setChannels (2);
        measure ("BandSplitFilterBank, five crossovers",
                 [&] (int32_t b)
                 {
                     const float gain = b % 8 < 4 ? 1.0f : 0.05f;
                     float acc = 0.0f;
                     for (int32_t i = 0; i < kBlock; ++i)
                     {
                         float l = 0.0f, r = 0.0f;
                         bank.processSample (in.left[i], 0, gain, &l);
                         bank.processSample (in.right[i], 1, gain, &r);
                         acc += l + r;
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

    measure ("ScopedFlushDenormals, once per block",
             [&] (int32_t)
             {
                 ScopedFlushDenormals guard;
                 sink = sink + 1.0f;
             });

    benchGateEngine();
    return 0;
}
