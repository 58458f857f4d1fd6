// Automation that no single test foresees: every setter driven at random between blocks of random
// sizes and levels, over a fixed set of seeds. Whatever the history, every envelope gain stays
// within [Range floor, 1] and the output stays finite and bounded by the input.
#include "GateEngine.h"
#include "GateEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Dsp;

namespace
{
// Sample rate given to the engine; with kSecondsPerSeed each seed runs 48000 * 3 = 144000 frames.
constexpr float kRate = 48000.0f;
// Size of every buffer row and the largest block drawn; block sizes are drawn from 1 to this
// inclusive.
constexpr int32_t kMaxBlock = 1024;
constexpr int32_t kSecondsPerSeed = 3;

// One generator drives the setter choices, their values, block sizes, levels and the noise
// samples, so a seed fixes the whole history and a failure replays exactly.
struct Automation
{
    std::mt19937 random;
    // Both maxima start at 1 and only grow, so the bound is never below 4 times the peak input and
    // still covers a gain set high earlier and lowered since.
    float maxOutputGain = 1.0f; // the largest linear output and trigger gains set so far
    float maxTriggerGain = 1.0f;
    std::string last; // the last setter, for the failure message

    explicit Automation (uint32_t seed) : random (seed) {}

    // A fresh distribution per call keeps no state of its own, so the sequence depends only on the
    // generator.
    float uniform (float low, float high)
    {
        return std::uniform_real_distribution<float> (low, high) (random);
    }
    // Both ends are inclusive, as std::uniform_int_distribution defines them.
    int32_t integer (int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t> (low, high) (random);
    }
    bool flag() { return integer (0, 1) == 1; }
    // Times on a log scale, as the parameters spread them, with the range's ends now and then.
    float time (float low, float high)
    {
        // A draw of 0 or 1, each 1 in 10, returns an exact end of the range, which a log-uniform
        // draw would almost never reach.
        const int32_t end = integer (0, 9);
        if (end == 0)
            return low;
        if (end == 1)
            return high;
        // Uniform in the logarithm: time (1, 1000) draws from [0, 6.91], so values below 31.6 come
        // up as often as values above.
        return std::exp (uniform (std::log (low), std::log (high)));
    }

    // One setter with a value inside its parameter's range, as the processor passes them.
    void step (GateEngine& e)
    {
        using Step = std::function<void()>;
        // Rebuilt on every call; the lambdas capture the engine and this Automation by reference
        // and all run before step returns, so the references stay valid.
        const std::vector<std::pair<const char*, Step>> steps = {
            {"Bypass", [&] { e.setBypass (flag()); }},
            {"Monitor Trigger", [&] { e.setMonitorTrigger (flag()); }},
            {"Suppress Clicks", [&] { e.setSuppressClicks (flag()); }},
            {"Link Channels", [&] { e.setLinkChannels (flag()); }},
            {"Duck", [&] { e.setDuck (flag()); }},
            {"Attack Shape", [&] { e.setAttackShape (integer (0, 3)); }},
            {"Release Shape", [&] { e.setReleaseShape (integer (0, 3)); }},
            {"Output Gain",
             [&]
             {
                 const float db = uniform (-40.0f, 40.0f);
                 // Linear gain of the drawn dB value: +40 dB gives 100, -40 dB gives 0.01.
                 maxOutputGain = std::max (maxOutputGain, std::pow (10.0f, db / 20.0f));
                 e.setOutputGain (db);
             }},
            {"Trigger Level",
             [&]
             {
                 const float db = uniform (-20.0f, 60.0f);
                 // db * 0.05 equals db / 20, so +60 dB gives a trigger gain of 1000.
                 maxTriggerGain = std::max (maxTriggerGain, std::pow (10.0f, db * 0.05f));
                 e.setTriggerLevel (db);
             }},
            {"Attack Thresh", [&] { e.setAttackThreshold (uniform (-60.0f, 0.0f)); }},
            {"Release Thresh", [&] { e.setReleaseThreshold (uniform (-60.0f, 0.0f)); }},
            {"Range", [&] { e.setRange (integer (0, 7) == 0 ? 0.0f : uniform (-120.0f, 0.0f)); }},
            {"Lo-Cut Freq", [&] { e.setLoCut (time (9.9f, 20000.1f), flag()); }},
            {"Hi-Cut Freq", [&] { e.setHiCut (time (9.9f, 20000.1f), flag()); }},
            {"Beat Skip", [&] { e.setBeatSkip (uniform (0.0f, 1.0f)); }},
            {"Skip Pattern", [&] { e.setSkipPattern (integer (0, 999)); }},
            {"Sync Attack", [&] { e.setAttackSync (flag()); }},
            {"Sync Release", [&] { e.setReleaseSync (flag()); }},
            {"Sync Hold Open", [&] { e.setHoldOpenSync (flag()); }},
            {"Sync Hold Closed", [&] { e.setHoldClosedSync (flag()); }},
            {"Sync Delay Att", [&] { e.setDelayAttSync (flag()); }},
            {"Sync Force Rel", [&] { e.setForceRelSync (flag()); }},
            {"Sync Lookahead", [&] { e.setLookaheadSync (flag()); }},
            {"Sync Scroll", [&] { e.setScrollSync (flag()); }},
            {"Attack Time", [&] { e.setAttackTime (time (0.01f, 3000.0f)); }},
            {"Release Time", [&] { e.setReleaseTime (time (0.01f, 4000.0f)); }},
            {"Hold Open Time", [&] { e.setHoldOpenTime (time (1.0f, 1000.0f)); }},
            {"Hold Closed Time", [&] { e.setHoldClosedTime (time (1.0f, 4000.0f) - 1.0f); }},
            {"Delay Att Time", [&] { e.setDelayAttTime (time (0.01f, 1000.0f)); }},
            {"Force Rel Time",
             [&] { e.setForceRelTime (time (10.0f, 1000.0f), flag() ? 0.0f : uniform (0, 1)); }},
            {"Lookahead Time", [&] { e.setLookaheadTime (time (1.0f, 1001.0f) - 1.0f); }},
            {"Scroll Time", [&] { e.setScrollTime (time (0.25f, 20.0f)); }},
            {"Attack Notes", [&] { e.setAttackNotes (static_cast<float> (integer (0, 20))); }},
            {"Release Notes", [&] { e.setReleaseNotes (static_cast<float> (integer (0, 20))); }},
            {"Hold Open Notes", [&] { e.setHoldOpenNotes (static_cast<float> (integer (0, 20))); }},
            {"Hold Closed Notes",
             [&] { e.setHoldClosedNotes (static_cast<float> (integer (0, 19))); }},
            {"Delay Att Notes", [&] { e.setDelayAttNotes (static_cast<float> (integer (0, 19))); }},
            {"Force Rel Notes", [&] { e.setForceRelNotes (static_cast<float> (integer (0, 19))); }},
            {"Lookahead Notes",
             [&] { e.setLookaheadNotes (static_cast<float> (integer (0, 19))); }},
            {"Scroll Notes", [&] { e.setScrollNotes (static_cast<float> (integer (0, 18))); }},
            {"tempo", [&] { e.setTempo (uniform (40.0f, 240.0f)); }},
            {"side chain", [&] { e.setSideChainChannels (integer (0, 2)); }},
        };
        // Each setter is equally likely; the name is stored before the call so an assertion after
        // it can report which setter came last.
        const auto& chosen = steps[static_cast<size_t> (integer (0, int32_t (steps.size()) - 1))];
        last = chosen.first;
        chosen.second();
    }
};

// The largest gain a mode can give a sample of the input: the output gain (normal, bypass), and
// for the detector signal of the monitor the trigger gain; the filters and the crossovers of
// Suppress Clicks ring, so the bound allows them a factor of 4 above that.
float bound (const Automation& a, float peakInput)
{
    // For example, after an output gain of +20 dB and a peak input of 4, the limit is 4 * 10 * 4 =
    // 160.
    return 4.0f * std::max (a.maxOutputGain, a.maxTriggerGain) * peakInput;
}
} // namespace

TEST (GateEngineAutomation, RandomAutomationKeepsEveryGainInRangeAndTheOutputBounded)
{
    // Eight fixed seeds keep the run deterministic while still covering several histories.
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u})
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        Automation automation (seed);
        GateEngine engine;
        // The probe reads the engine's envelope count, gains and floor, which the public setters
        // do not expose.
        GateEngineProbe probe{engine};
        // Tempo, rate and channel counts are set before updateAll so that it starts from a
        // complete configuration.
        engine.setTempo (120.0f);
        engine.setSampleRate (kRate);
        engine.setInputChannels (2);
        engine.setOutputChannels (2);
        engine.updateAll();

        // Rows 0 and 1 are the main input, rows 2 and 3 the side chain; all four get their own
        // noise.
        std::vector<float> in[4], out[2];
        for (auto& row : in)
            row.resize (kMaxBlock);
        for (auto& row : out)
            row.resize (kMaxBlock);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // Largest level held so far; since the noise lies in [-1, 1), no input sample exceeds it
        // in magnitude.
        float peakInput = 0.0f;
        int64_t position = 0;
        // Blocks keep running until at least this many frames have passed; the last block may
        // overrun it.
        const int64_t total = static_cast<int64_t> (kRate) * kSecondsPerSeed;
        while (position < total)
        {
            // Zero to three setter calls per block, so some blocks run with the settings of the
            // one before.
            const int32_t changes = automation.integer (0, 3);
            for (int32_t i = 0; i < changes; ++i)
                automation.step (engine);
            // Positions stay below 144000, so the cast to int32_t cannot overflow; the bar is 4/4.
            engine.setBarPosition (static_cast<int32_t> (position), 4, 4);

            // A level from silence to above full scale, held for the block.
            const float levels[] = {0.0f, 1e-4f, 0.003f, 0.05f, 0.3f, 1.0f, 4.0f};
            const float level = levels[automation.integer (0, 6)];
            // Only the first n samples of each row are filled and processed; the rest keep earlier
            // data and are never read.
            const int32_t n = automation.integer (1, kMaxBlock);
            for (auto& row : in)
                for (int32_t s = 0; s < n; ++s)
                    row[static_cast<size_t> (s)] = level * noise (automation.random);
            peakInput = std::max (peakInput, level);
            const float* input[2] = {in[0].data(), in[1].data()};
            const float* side[2] = {in[2].data(), in[3].data()};
            float* output[2] = {out[0].data(), out[1].data()};
            // The side chain is passed on every block, so switching the side chain channel count
            // also changes which signal drives the detector.
            engine.processBlock (side, input, output, n);
            position += n;

            // Checked after every block, so a gain escaping its range is caught right after the
            // setter that caused it.
            for (int32_t k = 0; k < probe.envelopeCount(); ++k)
            {
                const float g = probe.gainOf (k);
                ASSERT_TRUE (g >= probe.floorGain() && g <= 1.0f)
                    << "envelope " << k << " gain " << g << " floor " << probe.floorGain()
                    << " after " << automation.last << " at sample " << position;
            }
            // The limit uses the maxima reached so far; while only silent blocks have run,
            // peakInput is 0 and the output must be exactly 0.
            const float limit = bound (automation, peakInput);
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t s = 0; s < n; ++s)
                {
                    const float y = out[c][static_cast<size_t> (s)];
                    // isfinite rejects NaN and infinities, which a plain comparison with the limit
                    // would let through as false without naming them.
                    ASSERT_TRUE (std::isfinite (y) && std::fabs (y) <= limit)
                        << "output " << y << " limit " << limit << " after " << automation.last
                        << " at sample " << position - n + s;
                }
        }
    }
}
