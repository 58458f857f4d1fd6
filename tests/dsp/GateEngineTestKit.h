// Channel buffers and a block runner shared by the gate engine tests.
#pragma once

#include "GateEngine.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GateEngineTestKit
{
struct Channels
{
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;

    Channels (int32_t count, int32_t frames, float fill = 0.0f)
        : data (static_cast<size_t> (count),
                std::vector<float> (static_cast<size_t> (frames), fill))
    {
        for (auto& row : data)
            rows.push_back (row.data());
    }
    int32_t frames() const { return data.empty() ? 0 : static_cast<int32_t> (data[0].size()); }
    float& at (int32_t channel, int32_t s)
    {
        return data[static_cast<size_t> (channel)][static_cast<size_t> (s)];
    }
    float at (int32_t channel, int32_t s) const
    {
        return data[static_cast<size_t> (channel)][static_cast<size_t> (s)];
    }
};

// Runs all frames (the longest of the three sets; a set without channels
// has none) through the engine in blocks of blockSize. beforeBlock sees
// each block's first frame, as the processor's per-block calls would.
inline void runBlocks (Dsp::GateEngine& engine, const Channels* sideChain, const Channels& input,
                       Channels& output, int32_t blockSize,
                       const std::function<void (int32_t)>& beforeBlock = {})
{
    int32_t total = input.frames() > output.frames() ? input.frames() : output.frames();
    if (sideChain != nullptr && sideChain->frames() > total)
        total = sideChain->frames();
    std::vector<const float*> side (sideChain != nullptr ? sideChain->data.size() : 0);
    std::vector<const float*> in (input.data.size());
    std::vector<float*> out (output.data.size());
    for (int32_t start = 0; start < total; start += blockSize)
    {
        const int32_t n = start + blockSize <= total ? blockSize : total - start;
        for (size_t c = 0; c < side.size(); ++c)
            side[c] = sideChain->data[c].data() + start;
        for (size_t c = 0; c < in.size(); ++c)
            in[c] = input.data[c].data() + start;
        for (size_t c = 0; c < out.size(); ++c)
            out[c] = output.data[c].data() + start;
        if (beforeBlock)
            beforeBlock (start);
        engine.processBlock (sideChain != nullptr ? side.data() : nullptr, in.data(), out.data(),
                             n);
    }
}

inline void run (Dsp::GateEngine& engine, const Channels& input, Channels& output)
{
    runBlocks (engine, nullptr, input, output, input.frames());
}

// 10^(db/20) as the engine computes it; the volatile
// keeps the compiler from folding it differently.
inline float dbToGain (float db)
{
    volatile float value = db;
    return std::pow (10.0f, value / 20.0f);
}

// The fixture of the end-to-end tests: 48 kHz, 120 bpm, Linear curves of
// 0.01 ms, so the gain settles in one sample and an output sample is exactly
// its input (open) or its input times the range gain (closed). Range -60 dB,
// both thresholds -20 dB, no hold, delay, force release, lookahead or skip.
inline void setUpLinearGate (Dsp::GateEngine& engine, int32_t inputs, int32_t outputs)
{
    engine.setTempo (120.0f);
    engine.setSampleRate (48000.0f);
    engine.setAttackShape (0);
    engine.setReleaseShape (0);
    engine.setAttackTime (0.01f);
    engine.setReleaseTime (0.01f);
    engine.setRange (-60.0f);
    engine.setAttackThreshold (-20.0f);
    engine.setReleaseThreshold (-20.0f);
    engine.setHoldOpenTime (0.0f);
    engine.setHoldClosedTime (0.0f);
    engine.setDelayAttTime (0.0f);
    engine.setForceRelTime (10.0f, 0.0f);
    engine.setLookaheadTime (0.0f);
    engine.setOutputGain (0.0f);
    engine.setTriggerLevel (0.0f);
    engine.setBeatSkip (0.0f);
    engine.setSkipPattern (574);
    engine.setInputChannels (inputs);
    engine.setSideChainChannels (0);
    engine.setOutputChannels (outputs);
    engine.updateAll();
}

// Constant levels, each held for a number of samples, on every channel.
struct Segment
{
    float level;
    int32_t samples;
};

inline Channels segments (const std::vector<Segment>& parts, int32_t channels = 2)
{
    int32_t total = 0;
    for (const Segment& p : parts)
        total += p.samples;
    Channels c (channels, total);
    int32_t s = 0;
    for (const Segment& p : parts)
        for (int32_t i = 0; i < p.samples; ++i, ++s)
            for (int32_t ch = 0; ch < channels; ++ch)
                c.at (ch, s) = p.level;
    return c;
}

// One channel's gate as runs: "O<n>" where the output equals the input, "C<n>" where it equals the
// input times the closed gain, "?<n>" otherwise; e.g. "O148 C152".
inline std::string gateRuns (const Channels& input, const Channels& output, int32_t channel,
                             float closedGain, int32_t from = 0, int32_t to = -1)
{
    if (to < 0)
        to = input.frames();
    std::string runs;
    char current = 0;
    int32_t length = 0;
    auto flush = [&]
    {
        if (length == 0)
            return;
        if (!runs.empty())
            runs += ' ';
        runs += current + std::to_string (length);
    };
    for (int32_t s = from; s < to; ++s)
    {
        const float x = input.at (channel, s);
        const float y = output.at (channel, s);
        const char state = y == x ? 'O' : (y == x * closedGain ? 'C' : '?');
        if (state != current)
        {
            flush();
            current = state;
            length = 0;
        }
        ++length;
    }
    flush();
    return runs;
}
} // namespace GateEngineTestKit
