// The gate engine's frame: set-up guards, sample-rate
// constants, channel-count sequences, unity at 0 dB range.
#include "GateEngine.h"
#include "GateEngineProbe.h"
#include "GateEngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Dsp;
using GateEngineTestKit::Channels;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool allZero (const Channels& c)
{
    for (const auto& row : c.data)
        for (float v : row)
            if (v != 0.0f)
                return false;
    return true;
}
} // namespace

TEST (GateEngine, IsSilentUntilItHasAValidSampleRateAndIgnoresInvalidRatesAndTempos)
{
    GateEngine engine;
    GateEngineProbe probe{engine};
    EXPECT_EQ (probe.tempo(), 100.0f);
    EXPECT_EQ (probe.ringLength(), 1);
    EXPECT_FALSE (probe.hasRing());

    engine.setInputChannels (2);
    engine.setOutputChannels (2);
    engine.updateAll();
    const Channels input (2, 64, 0.5f);
    for (float rate : {0.0f, -48000.0f, kNaN, kInf})
    {
        engine.setSampleRate (rate);
        Channels output (2, 64, 7.0f);
        GateEngineTestKit::run (engine, input, output);
        EXPECT_TRUE (allZero (output)) << "rate " << rate;
        EXPECT_EQ (probe.sampleRate(), 0.0f);
    }

    engine.setSampleRate (48000.0f);
    engine.setHoldOpenSync (true);
    engine.setHoldOpenNotes (14); // "1/4": 600 ms at 100 bpm
    const int32_t holdAt100 = probe.holdOpenSamples();
    EXPECT_EQ (holdAt100, 28800);
    for (float bpm : {0.0f, -120.0f, kNaN, kInf})
    {
        engine.setTempo (bpm);
        EXPECT_EQ (probe.tempo(), 100.0f) << "tempo " << bpm;
        EXPECT_EQ (probe.holdOpenSamples(), holdAt100);
    }

    Channels output (2, 64);
    GateEngineTestKit::run (engine, input, output);
    EXPECT_FALSE (allZero (output));
}

TEST (GateEngine, OutputsWithoutInputChannelsAreSilent)
{
    GateEngine engine;
    engine.setSampleRate (44100.0f);
    engine.setOutputChannels (2);
    engine.updateAll();
    Channels output (2, 32, 7.0f);
    engine.processBlock (nullptr, nullptr, output.rows.data(), 32);
    EXPECT_TRUE (allZero (output));

    engine.setBypass (true);
    engine.updateAll();
    Channels again (2, 32, 7.0f);
    engine.processBlock (nullptr, nullptr, again.rows.data(), 32);
    EXPECT_TRUE (allZero (again));
}

TEST (GateEngine, SampleRateSetsTheFadeAndSmoothingConstants)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        SCOPED_TRACE (rate);
        GateEngine engine;
        GateEngineProbe probe{engine};
        engine.setSampleRate (rate);
        const double r = static_cast<double> (rate);
        EXPECT_EQ (probe.fadeFloor(), 0.001f);
        EXPECT_EQ (probe.fadeGain(), 1.0f);
        // -60 dB in 50 ms, 60 dB of distance in 80 ms, 80 dB in 100 ms; float powers, so 1e-6.
        EXPECT_NEAR (probe.fadeOutFactor(), std::pow (0.001, 20.0 / r), 1e-6);
        EXPECT_NEAR (probe.gainCoef(), std::pow (0.001, 12.5 / r), 1e-6);
        EXPECT_NEAR (probe.fadeInCoef(), std::pow (0.0001, 10.0 / r), 1e-6);

        // The falling fade reaches its bottom rate/20 samples after it was armed:
        // at sample s it is factor^(s+1), first below 0.001 at s = rate/20 in
        // exact arithmetic; float products may reach it one sample earlier.
        engine.setInputChannels (1);
        engine.setOutputChannels (1);
        engine.updateAll();
        engine.setBypass (true);
        const Channels one (1, 1, 0.25f);
        Channels out (1, 1);
        int32_t bottom = -1;
        for (int32_t s = 0; s < 10000 && bottom < 0; ++s)
        {
            GateEngineTestKit::run (engine, one, out);
            if (probe.fadeState() == 0.0f)
                bottom = s;
        }
        const int32_t expected = static_cast<int32_t> (rate / 20.0f);
        EXPECT_GE (bottom, expected - 1);
        EXPECT_LE (bottom, expected);
    }
}

TEST (GateEngine, ChannelCountSequencesRebuildWhatTheyMust)
{
    enum Op
    {
        kInput,
        kSideChain,
        kOutput,
        kLink
    };
    struct Step
    {
        Op op;
        int32_t value;
        int32_t detectors, envelopes, rows, sideChain;
        int32_t rebuilt; // envelope state restarted: 1 yes, 0 no, -1 not checked
    };
    // clang-format off
    const Step steps[] = {
        {kInput,      2, 2, 1, 2, 0,  1},
        {kLink,       0, 2, 2, 2, 0,  1},
        {kSideChain,  2, 2, 2, 2, 2,  0}, // the detector already has two channels
        {kSideChain,  2, 2, 2, 2, 2,  0}, // same count: nothing at all
        {kSideChain,  1, 1, 1, 2, 1,  1},
        {kSideChain,  0, 2, 2, 2, 0,  1}, // back to the main input
        {kInput,      1, 1, 1, 1, 0,  1},
        {kLink,       1, 1, 1, 1, 0,  0}, // one detector channel: the count stays 1
        {kOutput,     3, 1, 1, 1, 0,  0},
        {kInput,      0, 0, 1, 0, 0,  0},
        {kLink,       0, 0, 0, 0, 0, -1},
        {kSideChain,  2, 2, 2, 0, 2,  1}, // side chain without a main input
        {kInput,      2, 2, 2, 2, 2,  0},
        {kSideChain, -3, 2, 2, 2, 0,  0}, // a negative count is no side chain
        {kOutput,     0, 2, 2, 2, 0,  0},
        {kOutput,     2, 2, 2, 2, 0,  0},
    };
    // clang-format on

    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setSampleRate (48000.0f);
    engine.setReleaseShape (1); // a restart leaves the state at stateMin, the closed S-Curve state
    engine.setDelayAttTime (0.0f);
    engine.setAttackTime (1.0f); // the 0.3 blocks open the gate well away from it
    engine.setLookaheadTime (2.0f);
    engine.setOutputChannels (2);
    engine.updateAll();

    int32_t inputs = 0, sideChain = 0, outputs = 2;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE (i);
        switch (step.op)
        {
        case kInput:
            engine.setInputChannels (inputs = step.value);
            break;
        case kSideChain:
            engine.setSideChainChannels (sideChain = step.value < 0 ? 0 : step.value);
            break;
        case kOutput:
            engine.setOutputChannels (outputs = step.value);
            break;
        case kLink:
            engine.setLinkChannels (step.value != 0);
            break;
        }
        EXPECT_EQ (probe.detectorChannels(), step.detectors);
        EXPECT_EQ (probe.envelopeCount(), step.envelopes);
        EXPECT_EQ (probe.inChannelsApplied(), step.rows);
        EXPECT_EQ (probe.sideChainInUse(), step.sideChain);
        if (step.rebuilt >= 0)
        {
            // The blocks keep the gate open, so only a restart puts the state back at the bottom.
            EXPECT_EQ (probe.state() == probe.stateMin(), step.rebuilt == 1);
            if (step.rebuilt == 1)
            {
                EXPECT_EQ (probe.gain(), probe.floorGain());
            }
        }

        // A block with buffers of exactly the current
        // counts: the sanitizer build catches any overrun.
        Channels input (inputs, 300, 0.3f);
        Channels side (sideChain, 300, 0.3f);
        Channels output (outputs, 300);
        GateEngineTestKit::runBlocks (engine, sideChain > 0 ? &side : nullptr, input, output, 300);
        for (int32_t c = 0; c < outputs; ++c)
            for (int32_t s = 0; s < 300; ++s)
            {
                ASSERT_TRUE (std::isfinite (output.at (c, s)));
                if (inputs == 0 || step.envelopes == 0)
                {
                    ASSERT_EQ (output.at (c, s), 0.0f);
                }
            }
    }
}

TEST (GateEngine, RangeAtZeroDbPassesTheInputWithEveryShapePair)
{
    // Bursts that open and close the gate, so both curves and both hooks run.
    Channels input (2, 4800);
    for (int32_t s = 0; s < 4800; ++s)
    {
        const float level = (s / 600) % 2 == 0 ? 0.5f : 0.01f;
        input.at (0, s) = level * std::sin (0.05f * static_cast<float> (s));
        input.at (1, s) = -input.at (0, s);
    }
    for (int32_t attack = 0; attack < 4; ++attack)
        for (int32_t release = 0; release < 4; ++release)
        {
            SCOPED_TRACE (testing::Message() << "attack " << attack << " release " << release);
            GateEngine engine;
            engine.setSampleRate (48000.0f);
            engine.setAttackShape (attack);
            engine.setReleaseShape (release);
            engine.setAttackTime (1.0f);
            engine.setReleaseTime (2.0f);
            engine.setHoldOpenTime (1.0f);
            engine.setDelayAttTime (0.0f);
            engine.setRange (0.0f);
            engine.setInputChannels (2);
            engine.setOutputChannels (2);
            engine.updateAll();
            Channels output (2, 4800);
            GateEngineTestKit::run (engine, input, output);
            EXPECT_EQ (output.data, input.data);

            // Below 0 dB the chosen curves take over from the
            // state the unity pair left, and stay finite.
            engine.setRange (-40.0f);
            GateEngineTestKit::run (engine, input, output);
            float quiet = 0.0f;
            for (int32_t s = 0; s < 4800; ++s)
            {
                ASSERT_TRUE (std::isfinite (output.at (0, s)));
                if (s >= 4500)
                    quiet = std::max (quiet, std::fabs (output.at (0, s)));
            }
            // 300 samples after the last release began the gate is near its -40 dB floor.
            EXPECT_LT (quiet, 0.01f * 0.02f);
        }
}

TEST (GateEngine, AGainOrRangeWithoutAFiniteValueIsIgnored)
{
    // Each of these would leave a smoothed gain, the envelope gain or the scope history at NaN or
    // infinity for good, even after a valid value follows.
    struct Case
    {
        const char* name;
        void (GateEngine::*setter) (float);
        float bad;
        float good;
        int32_t shape; // of both curves
    };
    // clang-format off
    const Case cases[] = {
        {"output gain NaN",          &GateEngine::setOutputGain,   kNaN,   0.0f,  0},
        {"output gain +inf",         &GateEngine::setOutputGain,   kInf,   0.0f,  0},
        {"output gain beyond float", &GateEngine::setOutputGain,   1e30f,  0.0f,  0},
        {"trigger level NaN",        &GateEngine::setTriggerLevel, kNaN,   0.0f,  0},
        {"trigger level +inf",       &GateEngine::setTriggerLevel, kInf,   0.0f,  0},
        {"trigger level -inf",       &GateEngine::setTriggerLevel, -kInf,  0.0f,  0}, // zero target
        {"range NaN",                &GateEngine::setRange,        kNaN,  -60.0f, 0},
        {"range -inf, S-Curve",      &GateEngine::setRange,        -kInf, -60.0f, 1},
    };
    // clang-format on
    const Channels input (2, 4800, 0.5f); // above the threshold: the gate is open
    for (const Case& c : cases)
    {
        GateEngine engine;
        GateEngineTestKit::setUpLinearGate (engine, 2, 2);
        engine.setAttackShape (c.shape);
        engine.setReleaseShape (c.shape);
        Channels output (2, 4800);
        GateEngineTestKit::run (engine, input, output);
        (engine.*c.setter) (c.bad);
        GateEngineTestKit::run (engine, input, output);
        (engine.*c.setter) (c.good);
        GateEngineTestKit::run (engine, input, output);
        EXPECT_EQ (output.data, input.data) << c.name;
        bool historyFinite = true;
        for (int32_t i = 0; i < DisplayHistory::kPoints; ++i)
            historyFinite =
                historyFinite &&
                std::isfinite (DisplayHistory::readPoint (engine.history.historyMinAddress(), i)) &&
                std::isfinite (DisplayHistory::readPoint (engine.history.historyMaxAddress(), i));
        EXPECT_TRUE (historyFinite) << c.name;
    }
}
