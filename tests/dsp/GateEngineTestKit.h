// Channel buffers and a block runner shared by the gate engine tests.
#pragma once

#include "GateEngine.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace GateEngineTestKit
{
struct Channels
{
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;

    Channels (int32_t count, int32_t frames, float fill = 0.0f)
        : data (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (frames), fill))
    {
        for (auto& row : data)
            rows.push_back (row.data ());
    }
    int32_t frames () const { return data.empty () ? 0 : static_cast<int32_t> (data[0].size ()); }
    float& at (int32_t channel, int32_t s) { return data[static_cast<size_t> (channel)][static_cast<size_t> (s)]; }
    float at (int32_t channel, int32_t s) const
    {
        return data[static_cast<size_t> (channel)][static_cast<size_t> (s)];
    }
};

// Runs all frames (the longest of the three sets; a set without channels has none) through the engine
// in blocks of blockSize. beforeBlock sees each block's first frame, as the processor's per-block calls
// would.
inline void runBlocks (GateEngine& engine, const Channels* sideChain, const Channels& input, Channels& output,
                       int32_t blockSize, const std::function<void (int32_t)>& beforeBlock = {})
{
    int32_t total = input.frames () > output.frames () ? input.frames () : output.frames ();
    if (sideChain != nullptr && sideChain->frames () > total)
        total = sideChain->frames ();
    std::vector<const float*> side (sideChain != nullptr ? sideChain->data.size () : 0);
    std::vector<const float*> in (input.data.size ());
    std::vector<float*> out (output.data.size ());
    for (int32_t start = 0; start < total; start += blockSize)
    {
        const int32_t n = start + blockSize <= total ? blockSize : total - start;
        for (size_t c = 0; c < side.size (); ++c)
            side[c] = sideChain->data[c].data () + start;
        for (size_t c = 0; c < in.size (); ++c)
            in[c] = input.data[c].data () + start;
        for (size_t c = 0; c < out.size (); ++c)
            out[c] = output.data[c].data () + start;
        if (beforeBlock)
            beforeBlock (start);
        engine.processBlock (sideChain != nullptr ? side.data () : nullptr, in.data (), out.data (), n);
    }
}

inline void run (GateEngine& engine, const Channels& input, Channels& output)
{
    runBlocks (engine, nullptr, input, output, input.frames ());
}
} // namespace GateEngineTestKit
