// Prints the gate engine's cost per stereo frame and its multiple of real time at 48 kHz, at the
// parameter defaults and with everything on.
#include "GateEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using Dsp::GateEngine;

namespace
{
constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 512;
constexpr int32_t kBlocks = 2048; // about 22 s of audio per run
constexpr int32_t kSignalBlocks = 16;
constexpr int kRuns = 5;

// Noise in bursts, so the gate keeps opening and closing; the side chain bursts on another beat.
struct Signal
{
    std::vector<float> data[4]; // input left, right, side chain left, right
    Signal()
    {
        uint32_t state = 7;
        const int32_t frames = kBlock * kSignalBlocks;
        for (auto& row : data)
            row.resize (static_cast<size_t> (frames));
        for (int32_t i = 0; i < frames; ++i)
        {
            // i / 2400 % 3 picks the level: frames 0 to 2399 are quiet (0.01, 50 ms at 48 kHz),
            // frames 2400 to 7199 are loud (0.6), and the pattern repeats. The side chain
            // alternates every 1800 frames between 0.5 and 0.02, so its edges fall apart from the
            // input's.
            const float burst = (i / 2400) % 3 == 0 ? 0.01f : 0.6f;
            const float sideBurst = (i / 1800) % 2 == 0 ? 0.5f : 0.02f;
            // A fresh draw for each of the four channels, so no two channels carry the same noise.
            for (int32_t c = 0; c < 4; ++c)
            {
                // A 32-bit linear congruential step; the unsigned arithmetic wraps modulo 2^32.
                state = state * 1664525u + 1013904223u;
                // Read as signed and scaled, the state spans about -1 to 1: 2147483647 ×
                // 4.6566e-10 ≈ 1.0.
                const float noise = static_cast<float> (static_cast<int32_t> (state)) * 4.6566e-10f;
                data[c][static_cast<size_t> (i)] = (c < 2 ? burst : sideBurst) * noise;
            }
        }
    }
};

// The engine as the processor sets it up from the parameter defaults.
void applyDefaults (GateEngine& e)
{
    e.setTempo (120.0f);
    e.setSampleRate (kRate);
    e.setBypass (false);
    e.setMonitorTrigger (false);
    e.setSuppressClicks (false);
    e.setLinkChannels (true);
    e.setDuck (false);
    e.setAttackShape (1);
    e.setReleaseShape (1);
    e.setOutputGain (0.0f);
    e.setTriggerLevel (0.0f);
    e.setAttackThreshold (-20.0f);
    e.setReleaseThreshold (-20.0f);
    e.setRange (-60.0f);
    e.setLoCut (9.9f, false);
    e.setHiCut (20000.5f, false);
    e.setBeatSkip (0.0f);
    e.setSkipPattern (574);
    e.setAttackTime (10.0f);
    e.setReleaseTime (50.0f);
    e.setHoldOpenTime (35.0f);
    e.setHoldClosedTime (0.0f);
    e.setDelayAttTime (0.0f);
    e.setForceRelTime (10.0f, 0.0f);
    e.setLookaheadTime (0.0f);
    e.setScrollTime (4.0f);
    e.setAttackNotes (11.0f);
    e.setReleaseNotes (11.0f);
    e.setHoldOpenNotes (5.0f);
    e.setScrollNotes (12.0f);
}

// Builds a fresh engine, runs the whole block sequence kRuns times and reports the fastest run,
// which is the one least disturbed by the rest of the machine.
void measure (const char* name, bool everything)
{
    const Signal signal;
    GateEngine engine;
    applyDefaults (engine);
    if (everything)
    {
        engine.setLoCut (100.0f, true);
        engine.setHiCut (8000.0f, true);
        engine.setSuppressClicks (true);
        engine.setLookaheadTime (10.0f);
        engine.setLinkChannels (false);
    }
    engine.updateAll();
    engine.setInputChannels (2);
    // Only the everything-on case declares two side-chain channels; the defaults case still passes
    // side pointers but declares none.
    engine.setSideChainChannels (everything ? 2 : 0);
    engine.setOutputChannels (2);

    std::vector<float> left (kBlock), right (kBlock);
    float* output[2] = {left.data(), right.data()};
    // Starts far above any real time, so the first run always replaces it.
    double best = 1e300;
    // Collects output samples so the processing cannot be dropped as unused; the printf reads it,
    // which keeps it live.
    float sink = 0.0f;
    for (int run = 0; run < kRuns; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            // Blocks cycle through the 16 blocks of prepared signal: block 17 reads from offset
            // 512 again.
            const size_t offset = static_cast<size_t> ((b % kSignalBlocks) * kBlock);
            const float* input[2] = {signal.data[0].data() + offset,
                                     signal.data[1].data() + offset};
            const float* side[2] = {signal.data[2].data() + offset, signal.data[3].data() + offset};
            // The bar position advances by one block of frames each call, in 4/4.
            engine.setBarPosition (b * kBlock, 4, 4);
            engine.setDisplayActive (true);
            engine.processBlock (side, input, output, kBlock);
            // Cleared after every block, so each processBlock starts with dataReady false.
            engine.history.dataReady = false;
            sink += left[0] + right[kBlock - 1];
        }
        const auto stop = std::chrono::steady_clock::now();
        best = std::min (best, std::chrono::duration<double, std::nano> (stop - start).count());
    }
    // Nanoseconds per frame over 2048 × 512 = 1,048,576 frames: a best run of 10 ms gives about
    // 9.54 ns.
    const double perFrame = best / (static_cast<double> (kBlocks) * kBlock);
    // One frame at 48 kHz lasts 1e9 / 48000 ≈ 20833 ns, so 9.54 ns per frame reads as about 2184x
    // real time.
    const double realTime = 1e9 / static_cast<double> (kRate) / perFrame;
    std::printf ("%-44s %8.2f ns per stereo frame, %7.0fx real time at 48 kHz%s\n", name, perFrame,
                 realTime, sink == 12345.0f ? " " : "");
}
} // namespace

void benchGateEngine()
{
    measure ("GateEngine, defaults", false);
    measure ("GateEngine, everything on", true);
}
