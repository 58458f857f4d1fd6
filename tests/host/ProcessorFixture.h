// The built bundle driven block by block through the test host, with what a test needs to look
// at the processor from outside: its saved state, the meter blocks it sends and output levels.
#pragma once

#include "ParamIds.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ProcessorTests
{

using Steinberg::int32;
using Steinberg::uint32;
using Steinberg::Vst::ParamID;

// Normalized values by the laws of their parameters.
inline double gainDb (double db)
{
    return (db + 40.0) / 80.0;
}
inline double threshDb (double db)
{
    return (db + 60.0) / 60.0;
}
inline double rangeDb (double db)
{
    return (db + 120.0) / 120.0;
}
inline double holdOpenMs (double ms)
{
    return std::log (ms) / std::log (1000.0);
}
inline double pattern (int value)
{
    return value / 999.0;
}
inline float asFloat (double value)
{
    return static_cast<float> (value);
}

inline double dbOf (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// A delivered meter block, read by its byte offsets.
struct MeterView
{
    explicit MeterView (const std::vector<uint8_t>& bytes) : raw (bytes) {}
    float level (size_t offset) const { return scalar<float> (offset); }
    float inputMin() const { return level (8); }
    float inputMax() const { return level (12); }
    float outputMin() const { return level (16); }
    float outputMax() const { return level (20); }
    float gateMin() const { return level (24); }
    float gateMax() const { return level (28); }
    float thresholdsLocked() const { return level (32); }
    float sideChainActive() const { return level (36); }
    float* elapsedTime() const { return scalar<float*> (0); }
    float* lastSeen() const { return scalar<float*> (40); }
    float* paramValues() const { return scalar<float*> (48); }
    uint8_t historyRescaled() const { return raw[56]; }
    float longestBlock() const { return level (60); }
    int32* historyWriteIndex() const { return scalar<int32*> (64); }
    float* historyMin() const { return scalar<float*> (72); }
    float* historyMax() const { return scalar<float*> (80); }

    template <typename T> T scalar (size_t offset) const
    {
        T value{};
        std::memcpy (&value, raw.data() + offset, sizeof (T));
        return value;
    }
    std::vector<uint8_t> raw;
};

class Processor
{
public:
    explicit Processor (bool hostDataExchange = true, double sampleRate = 48000.0,
                        int32 blockSize = 256, TestHost::BusLayout layout = {})
        : host (hostDataExchange), frames (blockSize)
    {
        std::string error;
        module = TestHost::Module::load (KLARVINE_BUNDLE, error);
        EXPECT_TRUE (module) << error;
        if (!module)
            return;
        plug = std::make_unique<TestHost::PlugProvider> (*module, host);
        EXPECT_TRUE (plug->ok()) << plug->error();
        session = std::make_unique<TestHost::ProcessSession> (*plug, sampleRate, blockSize, layout);
        EXPECT_EQ (session->start(), Steinberg::kResultOk);
        channels = layout.inputChannels;
        outChannels = layout.outputChannels;
    }

    bool ok() const { return session && session->running(); }

    // The processor's 102 values as a save returns them.
    std::vector<float> state()
    {
        auto bytes = plug->getState();
        std::vector<float> values (bytes.size() / 4);
        std::memcpy (values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    // Loads a state built from the current one.
    void load (const std::function<void (std::vector<float>&)>& change)
    {
        auto values = state();
        change (values);
        std::vector<uint8_t> bytes (values.size() * 4);
        std::memcpy (bytes.data(), values.data(), bytes.size());
        EXPECT_EQ (plug->setState (bytes), Steinberg::kResultOk);
    }

    void set (ParamID tag, double value, int32 offset = 0)
    {
        session->inputChanges().add (tag, offset, value);
    }

    // Runs blocks; the input of each sample comes from signal (channel, sample index).
    void run (int32 blocks, const std::function<float (int32, int64_t)>& signal = {})
    {
        for (int32 b = 0; b < blocks; ++b)
        {
            for (int32 c = 0; c < channels; ++c)
                for (int32 s = 0; s < frames; ++s)
                    session->in (c)[s] = signal ? signal (c, position + s) : 0.f;
            EXPECT_EQ (session->run (frames), Steinberg::kResultOk);
            for (int32 c = 0; c < outChannels && c < 2; ++c)
                outputs[c].insert (outputs[c].end(), session->out (c), session->out (c) + frames);
            for (int32 c = 0; c < channels && c < 2; ++c)
                inputs[c].insert (inputs[c].end(), session->in (c), session->in (c) + frames);
            position += frames;
            host.dataExchange().dispatch();
        }
    }

    // Runs seconds of audio (rounded up to whole blocks).
    void runFor (double seconds, const std::function<float (int32, int64_t)>& signal = {})
    {
        run (static_cast<int32> (std::ceil (seconds * session->sampleRate() / frames)), signal);
    }

    // Output over input in dB over the last seconds run, by RMS, on channel 0.
    double gainOverLast (double seconds, int32 channel = 0) const
    {
        auto n = static_cast<size_t> (seconds * session->sampleRate());
        const auto& out = outputs[channel];
        const auto& in = inputs[channel];
        double o = 0.0, i = 0.0;
        for (size_t k = out.size() - n; k < out.size(); ++k)
        {
            o += double (out[k]) * out[k];
            i += double (in[k]) * in[k];
        }
        return 10.0 * std::log10 (o / i);
    }

    std::vector<MeterView> meters()
    {
        std::vector<MeterView> views;
        for (const auto& block : host.dataExchange().delivered())
            views.emplace_back (block.bytes);
        return views;
    }

    TestHost::HostContext host;
    std::unique_ptr<TestHost::Module> module;
    std::unique_ptr<TestHost::PlugProvider> plug;
    std::unique_ptr<TestHost::ProcessSession> session;
    int32 frames;
    int32 channels{2};
    int32 outChannels{2};
    int64_t position{0};
    std::vector<float> outputs[2];
    std::vector<float> inputs[2];
};

// A sine at a level in dBFS (peak), on every channel.
inline std::function<float (int32, int64_t)> tone (double dbfs, double hz = 997.0,
                                                   double rate = 48000.0)
{
    double amplitude = std::pow (10.0, dbfs / 20.0);
    return [=] (int32, int64_t n)
    { return static_cast<float> (amplitude * std::sin (2.0 * M_PI * hz * n / rate)); };
}

// A constant level, so gain is output over input at every sample.
inline std::function<float (int32, int64_t)> level (double dbfs)
{
    auto value = static_cast<float> (std::pow (10.0, dbfs / 20.0));
    return [=] (int32, int64_t) { return value; };
}

} // namespace ProcessorTests
