// The detector and gate state machine end to end, through the public
// setters and processBlock only: thresholds, hold open, delayed attack,
// forced release, hold closed, duck, beat skip, link and side chain.
#include "GateEngine.h"
#include "GateEngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Dsp;
using namespace GateEngineTestKit;

namespace
{
const float kThreshold = dbToGain (-20.0f);
const float kLowThreshold = dbToGain (-40.0f);
const float kClosed = dbToGain (-60.0f);

std::string runsOf (const Channels& input, const std::function<void (GateEngine&)>& configure)
{
    GateEngine engine;
    setUpLinearGate (engine, 2, 2);
    configure (engine);
    Channels output (2, input.frames());
    run (engine, input, output);
    const std::string left = gateRuns (input, output, 0, kClosed);
    EXPECT_EQ (gateRuns (input, output, 1, kClosed), left) << "linked channels differ";
    return left;
}

// The skip value of the c-th opening in a bar, from the hash's definition.
float skipValue (uint32_t c, int32_t pattern)
{
    const uint64_t m = 4294967295u;
    const uint64_t k = 43000000124u;
    uint64_t d = static_cast<uint32_t> (1024u - c);
    uint64_t v = d * d;
    v = v * v * (d * d);
    const uint64_t h1 = v % m;
    const uint64_t h2 = (h1 * k) % m;
    const uint64_t h3 = ((h2 + k) * static_cast<uint64_t> (static_cast<int64_t> (pattern))) % m;
    return static_cast<float> (static_cast<double> (h3) * 2.3283064370807974e-10);
}
} // namespace

TEST (GateEngineDetector, StateMachineTimingsToTheSample)
{
    const float justAbove = std::nextafter (kThreshold, 1.0f);
    struct Case
    {
        const char* name;
        std::function<void (GateEngine&)> configure;
        std::vector<Segment> input;
        const char* runs;
    };
    auto none = [] (GateEngine&) {};
    auto hold1ms = [] (GateEngine& e) { e.setHoldOpenTime (1.0f); }; // 48 samples
    auto lowRelease = [] (GateEngine& e) { e.setReleaseThreshold (-40.0f); };
    auto delay1ms = [] (GateEngine& e) { e.setDelayAttTime (1.0f); };
    auto force2ms = [] (GateEngine& e) { e.setForceRelTime (2.0f, 1.0f); }; // 96 samples
    auto delayAndForce = [] (GateEngine& e)
    {
        e.setDelayAttTime (1.0f);
        e.setForceRelTime (2.0f, 1.0f);
    };
    auto holdClosed1ms = [] (GateEngine& e) { e.setHoldClosedTime (1.0f); };
    auto duck = [] (GateEngine& e) { e.setDuck (true); };
    // clang-format off
    const Case cases[] = {
        {"exactly at the threshold never opens",  none,          {{kThreshold, 200}},                    "C200"},
        {"... even above the release threshold",  lowRelease,    {{kThreshold, 200}},                    "C200"},
        {"the next float up opens at sample 0",   none,          {{justAbove, 200}},                     "O200"},
        {"hold open ends on the 49th quiet sample", hold1ms,     {{0.5f, 100}, {0.05f, 200}},            "O148 C152"},
        {"between the thresholds it stays open",  lowRelease,    {{0.05f, 100}, {0.5f, 100}, {0.05f, 100}, {0.005f, 100}},
                                                                                                          "C100 O200 C100"},
        {"at the release threshold counts as below", lowRelease, {{0.5f, 100}, {kLowThreshold, 100}},    "O100 C100"},
        {"delayed attack opens at sample 49",     delay1ms,      {{0.5f, 200}, {0.05f, 100}},            "C48 O152 C100"},
        {"forced release closes after 96",        force2ms,      {{0.5f, 300}, {0.05f, 100}, {0.5f, 100}},
                                                                                                          "O96 C304 O96 C4"},
        {"force release counts from the delay",   delayAndForce, {{0.5f, 300}},                          "C48 O96 C156"},
        {"a trigger right after hold closed stays closed until it ends",
                                                  holdClosed1ms, {{0.5f, 100}, {0.05f, 48}, {0.5f, 100}, {0.05f, 1}, {0.5f, 50}, {0.05f, 50}},
                                                                                                          "O100 C149 O50 C50"},
        {"a trigger after hold closed opens",     holdClosed1ms, {{0.5f, 100}, {0.05f, 49}, {0.5f, 100}}, "O100 C49 O100"},
        {"duck opens without a trigger",          duck,          {{0.05f, 100}, {0.5f, 100}, {0.05f, 100}}, "O100 C100 O100"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ (runsOf (segments (c.input), c.configure), c.runs) << c.name;
}

TEST (GateEngineDetector, ForceReleaseCountDoesNotCarryOverWhileSwitchedOff)
{
    GateEngine engine;
    setUpLinearGate (engine, 1, 1);
    engine.setForceRelTime (2.0f, 1.0f);
    const Channels first = segments ({{0.5f, 50}}, 1);
    Channels out1 (1, 50);
    run (engine, first, out1); // 50 samples counted towards the forced release

    engine.setForceRelTime (2.0f, 0.0f);
    const Channels second = segments ({{0.5f, 10}, {0.05f, 10}}, 1);
    Channels out2 (1, 20);
    run (engine, second, out2); // the trigger ends while force release is off

    engine.setForceRelTime (2.0f, 1.0f);
    const Channels third = segments ({{0.5f, 200}}, 1);
    Channels out3 (1, 200);
    run (engine, third, out3);
    EXPECT_EQ (gateRuns (third, out3, 0, kClosed), "O96 C104");
}

TEST (GateEngineDetector, SynchronisedHoldFollowsTheTempo)
{
    struct Case
    {
        float tempo;
        const char* runs; // "1/64" of hold open: 31.25 ms (1500 samples) at 120 bpm
    };
    const Case cases[] = {{120.0f, "O1600 C2500"}, {60.0f, "O3100 C1000"}, {240.0f, "O850 C3250"}};
    for (const Case& c : cases)
    {
        const Channels input = segments ({{0.5f, 100}, {0.05f, 4000}});
        auto configure = [&] (GateEngine& e)
        {
            e.setHoldOpenNotes (2.0f);
            e.setHoldOpenSync (true);
            e.setTempo (c.tempo);
        };
        EXPECT_EQ (runsOf (input, configure), c.runs) << c.tempo << " bpm";
    }
}

TEST (GateEngineDetector, BeatSkipFollowsThePatternAndRepeatsEachBar)
{
    // The pattern's published first four skip values pin the formula used below.
    const float published[] = {0.39633736f, 0.77459109f, 0.29332498f, 0.42204934f};
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (skipValue (c, 574), published[c]);

    // A 4/4 bar at 120 bpm is 96000 samples; one burst on each beat, for two bars.
    constexpr int32_t kBeat = 24000;
    constexpr int32_t kBurst = 1000;
    std::vector<Segment> parts;
    for (int32_t b = 0; b < 8; ++b)
    {
        parts.push_back ({0.5f, kBurst});
        parts.push_back ({0.05f, kBeat - kBurst});
    }
    const Channels input = segments (parts);

    for (bool linked : {true, false})
        for (float probability : {0.5f, 0.4f, 0.3f})
        {
            SCOPED_TRACE (testing::Message()
                          << (linked ? "linked" : "per channel") << ", p " << probability);
            GateEngine engine;
            setUpLinearGate (engine, 2, 2);
            engine.setLinkChannels (linked);
            engine.setBeatSkip (probability);
            Channels output (2, input.frames());
            runBlocks (engine, nullptr, input, output, 4800,
                       [&] (int32_t position) { engine.setBarPosition (position, 4, 4); });

            for (int32_t b = 0; b < 8; ++b)
                for (int32_t ch = 0; ch < 2; ++ch)
                {
                    // Linked, one count per beat; per channel, both channels rise in one sample and
                    // take consecutive counts in channel order. The count restarts with each bar.
                    const uint32_t count = linked ? static_cast<uint32_t> (b % 4)
                                                  : static_cast<uint32_t> (2 * (b % 4) + ch);
                    const bool skipped = skipValue (count, 574) < probability;
                    const std::string expected =
                        std::string (skipped ? "C" : "O") + std::to_string (kBurst);
                    EXPECT_EQ (gateRuns (input, output, ch, kClosed, b * kBeat, b * kBeat + kBurst),
                               expected)
                        << "beat " << b << " channel " << ch;
                }
        }
}

TEST (GateEngineDetector, LinkedDetectionOpensEveryChannelOnTheLoudestOne)
{
    Channels input (2, 400);
    for (int32_t s = 0; s < 400; ++s)
    {
        input.at (0, s) = 0.5f;  // above the threshold
        input.at (1, s) = 0.05f; // below it
    }
    struct Case
    {
        bool link;
        const char* right;
    };
    for (const Case& c : {Case{true, "O400"}, Case{false, "C400"}})
    {
        GateEngine engine;
        setUpLinearGate (engine, 2, 2);
        engine.setLinkChannels (c.link);
        Channels output (2, 400);
        run (engine, input, output);
        EXPECT_EQ (gateRuns (input, output, 0, kClosed), "O400") << c.link;
        EXPECT_EQ (gateRuns (input, output, 1, kClosed), c.right) << c.link;
    }
}

TEST (GateEngineDetector, SideChainDrivesTheGateAndAnAbsentOneFallsBackToTheInput)
{
    struct Case
    {
        const char* name;
        int32_t inputs, sideChannels;
        bool passSideChain;
        float main, side;
        const char* runs;
    };
    // clang-format off
    const Case cases[] = {
        {"a loud side chain opens a quiet input",   2, 2, true,  0.05f, 0.5f,  "O300"},
        {"a quiet side chain closes a loud input",  2, 2, true,  0.5f,  0.05f, "C300"},
        {"mono side chain for a stereo input",      2, 1, true,  0.05f, 0.5f,  "O300"},
        {"absent side chain: the input decides",    2, 2, false, 0.5f,  0.0f,  "O300"},
        {"absent stereo side chain, mono input",    1, 2, false, 0.5f,  0.0f,  "O300"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        GateEngine engine;
        setUpLinearGate (engine, c.inputs, 2);
        engine.setSideChainChannels (c.sideChannels);
        const Channels input (c.inputs, 300, c.main);
        const Channels side (c.sideChannels, 300, c.side);
        Channels output (2, 300);
        runBlocks (engine, c.passSideChain ? &side : nullptr, input, output, 300);
        EXPECT_EQ (gateRuns (input, output, 0, kClosed), c.runs) << c.name;
    }
}

TEST (GateEngineDetector, BarPositionWithoutAValidBarOrBeforeTheProjectStart)
{
    // Pattern 574 at probability 0.5 skips the openings counted 0, 2 and 3 and lets count 1 open.
    constexpr int32_t kBeat = 24000; // 120 bpm at 48 kHz
    std::vector<Segment> parts;
    for (int32_t b = 0; b < 6; ++b)
    {
        parts.push_back ({0.5f, 1000});
        parts.push_back ({0.05f, kBeat - 1000});
    }
    const Channels input = segments (parts);
    struct Case
    {
        const char* name;
        int32_t start, numerator, denominator;
        const char* beats; // per beat: O opened, C skipped
    };
    // clang-format off
    const Case cases[] = {
        {"4/4 from the project start",       0,      4, 4, "COCCCO"},
        {"one beat before the project start", -kBeat, 4, 4, "CCOCCC"}, // the bar restarts at position 0
        {"denominator 0: no bar",            0,      4, 0, "CCCCCC"}, // every opening counts as the first
        {"numerator 0: no bar",              0,      0, 4, "CCCCCC"},
        {"negative numerator: no bar",       0,     -3, 4, "CCCCCC"},
        {"a bar too long to count",          0, 2147483647, 1, "CCCCCC"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        GateEngine engine;
        setUpLinearGate (engine, 2, 2);
        engine.setBeatSkip (0.5f);
        Channels output (2, input.frames());
        runBlocks (engine, nullptr, input, output, 4800,
                   [&] (int32_t position)
                   { engine.setBarPosition (c.start + position, c.numerator, c.denominator); });
        std::string beats;
        for (int32_t b = 0; b < 6; ++b)
            beats += output.at (0, b * kBeat) == input.at (0, b * kBeat) ? 'O' : 'C';
        EXPECT_EQ (beats, c.beats) << c.name;
    }
}

TEST (GateEngineDetector, BarPositionRoundedPastABarStartKeepsTheBarGrid)
{
    // 480 bpm in 1/4 at 48 kHz: a bar is 6000 samples. Openings at samples 100 and 6000 of one
    // block; pattern 574 at probability 0.5 skips count 0 and lets count 1 open.
    std::vector<Segment> parts = {{0.05f, 100}, {0.5f, 50}, {0.05f, 5850}, {0.5f, 50}, {0.05f, 50}};
    const Channels input = segments (parts);
    struct Case
    {
        const char* name;
        int32_t position;
        const char* openings; // at samples 100 and 6000: O opened, C skipped
    };
    // clang-format off
    const Case cases[] = {
        // Exact: the next bar starts at sample 6000, so that opening is its first.
        {"at a bar start",                         16776000, "CC"},
        // 2797 bars minus one sample: the position reads as the bar start in float, so the bar
        // position comes out as -1 and the next bar starts one sample after 6000, as it should.
        {"one sample before a bar, far in",        16781999, "CO"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        GateEngine engine;
        setUpLinearGate (engine, 2, 2);
        engine.setTempo (480.0f);
        engine.setBeatSkip (0.5f);
        engine.setBarPosition (c.position, 1, 4);
        Channels output (2, input.frames());
        run (engine, input, output);
        std::string openings;
        for (int32_t s : {100, 6000})
            openings += output.at (0, s) == input.at (0, s) ? 'O' : 'C';
        EXPECT_EQ (openings, c.openings) << c.name;
    }
}
