// The block loop end to end, through the public setters and processBlock
// only: lookahead delay, output modes and channel mapping, gain glides,
// the mute fade around a mode change, and block-size independence.
#include "GateEngine.h"
#include "GateEngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace Dsp;
using namespace GateEngineTestKit;

namespace
{
constexpr double kRate = 48000.0;
const float kClosed = dbToGain (-60.0f);

// A stereo signal that stays above the -20 dB threshold and changes at every sample.
Channels loudSignal (int32_t frames)
{
    Channels c (2, frames);
    for (int32_t s = 0; s < frames; ++s)
    {
        c.at (0, s) = 0.5f + 0.25f * std::sin (0.0123f * static_cast<float> (s));
        c.at (1, s) = -0.4f + 0.2f * std::cos (0.0071f * static_cast<float> (s));
    }
    return c;
}

// The first index in [from, to) where output differs from input delayed by delay samples (silence
// before the signal starts), or -1.
int32_t firstMismatch (const Channels& input, const Channels& output, int32_t delay, int32_t from,
                       int32_t to)
{
    for (int32_t s = from; s < to; ++s)
        for (int32_t c = 0; c < 2; ++c)
        {
            const float expected = s >= delay ? input.at (c, s - delay) : 0.0f;
            if (output.at (c, s) != expected)
                return s;
        }
    return -1;
}
} // namespace

TEST (GateEngineLoop, LookaheadDelaysOnlyTheGatedOutputs)
{
    struct Case
    {
        const char* name;
        bool bypass, monitor;
        int32_t delay;
    };
    const Case cases[] = {
        {"normal", false, false, 480}, {"bypass", true, false, 480}, {"monitor", false, true, 0}};
    const Channels input = loudSignal (3000);
    const float triggerGain = dbToGain (6.0f);
    for (const Case& c : cases)
    {
        GateEngine engine;
        setUpLinearGate (engine, 2, 2);
        engine.setLookaheadTime (10.0f);
        engine.setTriggerLevel (6.0f);
        engine.setBypass (c.bypass);
        engine.setMonitorTrigger (c.monitor);
        engine.updateAll();
        EXPECT_TRUE (engine.latencyChanged);
        EXPECT_EQ (engine.lookaheadSamples(), 480);
        EXPECT_EQ (engine.msToSamples (10.0f), 480);

        Channels output (2, 3000);
        run (engine, input, output);
        if (!c.monitor)
        {
            EXPECT_EQ (firstMismatch (input, output, c.delay, 0, 3000), -1) << c.name;
            continue;
        }
        // Monitor plays the detector signal: the input times the trigger gain, undelayed.
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t s = 0; s < 3000; ++s)
                ASSERT_EQ (output.at (ch, s), input.at (ch, s) * triggerGain) << ch << " " << s;
    }
}

TEST (GateEngineLoop, SynchronisedLookaheadTakesANewTempoAtTheFadeBottom)
{
    GateEngine engine;
    setUpLinearGate (engine, 2, 2);
    engine.setLookaheadNotes (1.0f); // "1/64": 31.25 ms, 1500 samples at 120 bpm
    engine.setLookaheadSync (true);
    engine.updateAll();
    EXPECT_EQ (engine.lookaheadSamples(), 1500);

    const Channels before = loudSignal (6000);
    Channels out1 (2, 6000);
    run (engine, before, out1);
    EXPECT_EQ (firstMismatch (before, out1, 1500, 0, 6000), -1);

    // The new tempo moves the delay once it has held for 250 ms (12000 samples): until then the
    // old delay plays on, with no fade.
    engine.latencyChanged = false;
    engine.setTempo (60.0f);
    EXPECT_FALSE (engine.latencyChanged);
    EXPECT_EQ (engine.lookaheadSamples(), 1500);
    const Channels held = loudSignal (12000);
    Channels outHeld (2, 12000);
    run (engine, held, outHeld);
    for (int32_t s = 0; s < 12000; ++s)
        ASSERT_EQ (outHeld.at (0, s), s >= 1500 ? held.at (0, s - 1500) : before.at (0, 4500 + s))
            << s;
    EXPECT_FALSE (engine.latencyChanged);

    // At the next block the delay takes the tempo: the old delay keeps playing, falling, until the
    // fade's bottom (rate / 20 samples); there the ring grows, so the output plays the added delay
    // as silence, and then the new delay.
    Channels after (2, 12000);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t s = 0; s < 12000; ++s)
            after.at (c, s) =
                c == 0 ? 0.6f + 0.1f * std::sin (0.01f * static_cast<float> (s)) : -0.7f;
    Channels out2 (2, 12000);
    run (engine, after, out2);
    EXPECT_TRUE (engine.latencyChanged);
    EXPECT_EQ (engine.lookaheadSamples(), 3000);
    int32_t bottom = -1;
    for (int32_t s = 0; s < 12000 && bottom < 0; ++s)
        if (out2.at (0, s) == 0.0f)
            bottom = s;
    EXPECT_GE (bottom, 2399);
    EXPECT_LE (bottom, 2400);
    // Up to the bottom: the old delay (1500 samples, reaching back into the first run) times the
    // falling fade, 0.001^((s+1) / 2400).
    for (int32_t s = 0; s < bottom; ++s)
    {
        const float delayed = s >= 1500 ? after.at (0, s - 1500) : held.at (0, 12000 + s - 1500);
        const double fade = std::pow (0.001, (s + 1) / 2400.0);
        ASSERT_NEAR (out2.at (0, s) / delayed, fade, fade * 1e-3) << s;
    }
    int32_t silent = 0;
    while (bottom + silent < 12000 && out2.at (0, bottom + silent) == 0.0f &&
           out2.at (1, bottom + silent) == 0.0f)
        ++silent;
    // The new delay reaches 1500 samples further back than the old one kept (1501 samples, the
    // newest of them the bottom sample's): it plays 1499 samples of silence before them.
    EXPECT_EQ (silent, 1499);
    // Once the fade is back at 1 (80 dB in 100 ms) and the ramped old samples are through, the
    // output is the input 3000 samples late, exactly.
    const int32_t settled = bottom + 5000;
    for (int32_t s = settled; s < 12000; ++s)
        for (int32_t c = 0; c < 2; ++c)
            ASSERT_EQ (out2.at (c, s), after.at (c, s - 3000)) << c << " " << s;
}

TEST (GateEngineLoop, OneInputFeedsEveryOutputExceptInBypass)
{
    const Channels input = segments ({{0.5f, 100}, {0.05f, 100}}, 1);
    struct Case
    {
        const char* name;
        bool bypass, monitor;
        const char* first;
        const char* second;
    };
    // clang-format off
    const Case cases[] = {
        {"normal",  false, false, "O100 C100", "O100 C100"},
        {"bypass",  true,  false, "O200",      nullptr},   // no input channel 1: silent
        {"monitor", false, true,  "O200",      nullptr},   // no detector channel 1: silent
    };
    // clang-format on
    for (const Case& c : cases)
    {
        GateEngine engine;
        setUpLinearGate (engine, 1, 2);
        engine.setBypass (c.bypass);
        engine.setMonitorTrigger (c.monitor);
        engine.updateAll();
        Channels output (2, 200, 7.0f);
        runBlocks (engine, nullptr, input, output, 200);
        Channels left (1, 200), right (1, 200);
        left.data[0] = output.data[0];
        right.data[0] = output.data[1];
        EXPECT_EQ (gateRuns (input, left, 0, kClosed), c.first) << c.name;
        if (c.second != nullptr)
            EXPECT_EQ (gateRuns (input, right, 0, kClosed), c.second) << c.name;
        else
            EXPECT_EQ (right.data[0], std::vector<float> (200, 0.0f)) << c.name;
    }
}

TEST (GateEngineLoop, GainChangesGlideAndSnapToTheTarget)
{
    struct Case
    {
        const char* name;
        bool trigger; // Trigger Level, seen through the monitor; else Output Gain
    };
    for (const Case& c : {Case{"output gain", false}, Case{"trigger level", true}})
    {
        SCOPED_TRACE (c.name);
        GateEngine engine;
        setUpLinearGate (engine, 2, 2);
        engine.setMonitorTrigger (c.trigger);
        engine.updateAll();
        const Channels input (2, 8000, 0.5f);
        Channels output (2, 8000);
        run (engine, input, output);
        ASSERT_EQ (output.at (0, 7999), 0.5f);

        c.trigger ? engine.setTriggerLevel (6.0f) : engine.setOutputGain (6.0f);
        run (engine, input, output);
        // g(n) = T + (1 - T) c^(n+1) with c = 0.001^(12.5 / rate): 60 dB of the distance in 80 ms;
        // it snaps to T once within 0.1 % of it.
        const double target = std::pow (10.0, 6.0 / 20.0);
        const double coef = std::pow (0.001, 12.5 / kRate);
        auto glide = [&] (int32_t n) { return target + (1.0 - target) * std::pow (coef, n + 1); };
        int32_t snap = 0;
        while (snap < 8000 && !(std::fabs (1.0 - glide (snap) / target) < 0.001))
            ++snap;
        const float exact = 0.5f * dbToGain (6.0f);
        int32_t engineSnap = 0;
        while (engineSnap < 8000 && output.at (0, engineSnap) != exact)
            ++engineSnap;
        // Near the target the float recurrence's rounding (about 1e-7 per step,
        // kept for 1/(1 - c) steps) is comparable to its motion per sample
        // (0.18 % of the 0.1 % distance), so the snap may come up to 1e-7 / ((1
        // - c)^2 x 0.001 T), about 15 samples, away from the exact crossing.
        EXPECT_NEAR (engineSnap, snap, 16);
        for (int32_t n = 0; n < engineSnap;
             ++n) // float recurrence, contractive: errors do not pile up
            ASSERT_NEAR (output.at (0, n) / 0.5, glide (n), 2e-4 * target) << n;
        for (int32_t n = engineSnap; n < 8000; ++n)
            ASSERT_EQ (output.at (0, n), exact) << n;
    }
}

TEST (GateEngineLoop, BypassFadesOutSwitchesAtTheBottomAndReturnsToTheExactInput)
{
    GateEngine engine;
    setUpLinearGate (engine, 2, 2);
    // Below the threshold: the gate is closed, so the
    // gated and bypassed outputs differ by the range.
    Channels input (2, 10000);
    for (int32_t s = 0; s < 10000; ++s)
        for (int32_t c = 0; c < 2; ++c)
            input.at (c, s) =
                (c == 0 ? 0.04f : -0.03f) + 0.01f * std::sin (0.02f * static_cast<float> (s));
    Channels output (2, 10000);
    run (engine, input, output);
    EXPECT_EQ (gateRuns (input, output, 0, kClosed), "C10000");

    for (bool on : {true, false})
    {
        SCOPED_TRACE (on ? "bypass on" : "bypass off");
        engine.setBypass (on);
        run (engine, input, output);
        const float before = on ? kClosed : 1.0f; // gain of the mode being left
        const float after = on ? 1.0f : kClosed;
        // Falling: -60 dB in 50 ms, that is 0.001^((n+1) / 2400) of the old mode's gain, until the
        // bottom, where the new mode's output (in its rising fade) takes over.
        int32_t bottom = -1;
        for (int32_t n = 0; n < 10000 && bottom < 0; ++n)
        {
            const double ratio = output.at (0, n) / input.at (0, n);
            const double falling = before * std::pow (0.001, (n + 1) / 2400.0);
            if (std::fabs (ratio - falling) > falling * 1e-3)
                bottom = n;
        }
        EXPECT_GE (bottom, 2399);
        EXPECT_LE (bottom, 2400);
        // Rising in the new mode: 80 dB of the distance to
        // 1 in 100 ms, then exactly the new mode's output.
        for (int32_t n = bottom + 1; n < bottom + 4700; ++n)
            ASSERT_GT (output.at (0, n) / input.at (0, n),
                       output.at (0, n - 1) / input.at (0, n - 1) * 0.999f)
                << n;
        const std::string settled = gateRuns (input, output, 0, kClosed, bottom + 4900, 10000);
        std::string expected = after == 1.0f ? "O" : "C";
        expected += std::to_string (10000 - bottom - 4900);
        EXPECT_EQ (settled, expected);
    }
}

TEST (GateEngineLoop, OutputDoesNotDependOnBlockSize)
{
    // Everything that carries state from sample to sample is armed: a lookahead
    // change, Suppress Clicks and a cut-filter switch all land mid-signal at
    // the fade's or crossfade's bottom, the gains glide, the beat skip counts
    // over bars given before each block, unlinked with a stereo side chain.
    constexpr int32_t kFrames = 8000;
    Channels input (2, kFrames), side (2, kFrames);
    uint32_t noise = 12345u;
    auto next = [&noise]
    {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<int32_t> (noise >> 8) - (1 << 23)) /
               static_cast<float> (1 << 23);
    };
    for (int32_t s = 0; s < kFrames; ++s)
    {
        const float burst = (s % 1400) < 700 ? 0.6f : 0.01f;
        const float sideBurst = ((s + 350) % 900) < 400 ? 0.5f : 0.02f;
        for (int32_t c = 0; c < 2; ++c)
        {
            input.at (c, s) = burst * next();
            side.at (c, s) = (c == 0 ? sideBurst : 0.3f) * next();
        }
    }

    auto render = [&] (int32_t blockSize)
    {
        GateEngine engine;
        engine.setTempo (480.0f); // a 1/4 bar: 6000 samples
        engine.setSampleRate (48000.0f);
        engine.setAttackShape (0);
        engine.setReleaseShape (1);
        engine.setAttackTime (1.0f);
        engine.setReleaseTime (20.0f);
        engine.setHoldOpenTime (5.0f);
        engine.setHoldClosedTime (2.0f);
        engine.setDelayAttTime (0.5f);
        engine.setForceRelTime (30.0f, 1.0f);
        engine.setRange (-40.0f);
        engine.setBeatSkip (0.5f);
        engine.setSkipPattern (574);
        engine.setLinkChannels (false);
        engine.setLookaheadTime (2.0f);
        engine.setHiCut (8000.0f, true);
        engine.setInputChannels (2);
        engine.setSideChainChannels (2);
        engine.setOutputChannels (2);
        engine.updateAll();
        engine.setLookaheadTime (3.0f);
        engine.setSuppressClicks (true);
        engine.setLoCut (200.0f, true);
        engine.setOutputGain (-3.0f);
        engine.setTriggerLevel (3.0f);
        Channels output (2, kFrames);
        runBlocks (engine, &side, input, output, blockSize,
                   [&] (int32_t position) { engine.setBarPosition (position, 1, 4); });
        return output;
    };

    const Channels reference = render (kFrames);
    std::vector<int32_t> sizes;
    for (int32_t b = 1; b <= 64; ++b)
        sizes.push_back (b);
    for (int32_t b = 67; b < 4096; b += 61)
        sizes.push_back (b);
    sizes.insert (sizes.end(), {511, 512, 1024, 2399, 2400, 2401, 4095, 4096});
    for (int32_t size : sizes)
    {
        const Channels output = render (size);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t s = 0; s < kFrames; ++s)
                if (output.at (c, s) != reference.at (c, s))
                    FAIL() << "block size " << size << ": channel " << c << " differs first at "
                           << s;
    }
}
