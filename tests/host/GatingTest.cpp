// Audio through the bundle end to end: the gate opening and closing to its range, duck, the
// side chain, bypass, a tempo-synchronised hold, and blocks a careless host sends.
#include "ProcessorFixture.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ParamIds;

namespace ProcessorTests
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The gate these tests hear: thresholds at -20 dB, between the quiet (-40 dBFS) and the loud
// (-10 dBFS) tones, and what it closes to; set, not taken from the defaults.
constexpr double kRange = -60.0;

void setGate (Processor& p)
{
    p.set (kTagAttackThresh, threshDb (-20.0));
    p.set (kTagReleaseThresh, threshDb (-20.0));
    p.set (kTagRange, rangeDb (kRange));
}

TEST (Gating, ABurstOpensAndQuietClosesToTheRange)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    setGate (p);
    p.runFor (0.5, tone (-40.0));
    EXPECT_NEAR (p.gainOverLast (0.2), kRange, 0.5) << "quiet input, closed";
    p.runFor (0.5, tone (-10.0));
    EXPECT_NEAR (p.gainOverLast (0.3), 0.0, 0.1) << "a burst at -10 dBFS opens";
    p.runFor (0.5, tone (-40.0));
    EXPECT_NEAR (p.gainOverLast (0.2), kRange, 0.5) << "closed again after hold and release";
}

TEST (Gating, DuckInverts)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    setGate (p);
    p.set (kTagDuck, 1.0);
    p.runFor (0.5, tone (-40.0));
    EXPECT_NEAR (p.gainOverLast (0.2), 0.0, 0.1) << "quiet input passes";
    p.runFor (0.5, tone (-10.0));
    EXPECT_NEAR (p.gainOverLast (0.3), kRange, 0.5) << "a burst is ducked by the range";
}

TEST (Gating, TheSideChainDrivesTheGateWhenActive)
{
    Processor p (true, 48000.0, 256, TestHost::BusLayout{2, 2, 2});
    ASSERT_TRUE (p.ok());
    setGate (p);
    auto loud = tone (-10.0);
    auto quiet = tone (-40.0, 311.0);
    // Main input loud throughout; the side chain decides.
    auto run = [&] (double seconds, bool sideLoud)
    {
        auto& session = *p.session;
        int32 blocks = static_cast<int32> (seconds * 48000.0 / p.frames);
        for (int32 b = 0; b < blocks; ++b)
        {
            for (int32 s = 0; s < p.frames; ++s)
                for (int32 c = 0; c < 2; ++c)
                {
                    session.in (c)[s] = loud (c, p.position + s);
                    session.side (c)[s] = (sideLoud ? loud : quiet) (c, p.position + s);
                }
            session.run (p.frames);
            for (int32 c = 0; c < 2; ++c)
            {
                p.outputs[c].insert (p.outputs[c].end(), session.out (c),
                                     session.out (c) + p.frames);
                p.inputs[c].insert (p.inputs[c].end(), session.in (c), session.in (c) + p.frames);
            }
            p.position += p.frames;
            p.host.dataExchange().dispatch();
        }
    };
    run (0.5, false);
    EXPECT_NEAR (p.gainOverLast (0.2), kRange, 0.5) << "quiet side chain keeps the gate closed";
    ASSERT_FALSE (p.meters().empty());
    EXPECT_EQ (p.meters().back().sideChainActive(), 1.f);
    run (0.5, true);
    EXPECT_NEAR (p.gainOverLast (0.3), 0.0, 0.1) << "loud side chain opens it";
    run (0.5, false);
    EXPECT_NEAR (p.gainOverLast (0.2), kRange, 0.5);

    // Once the host switches the side-chain bus off, the main input is the detector again.
    p.plug->component()->activateBus (kAudio, kInput, 1, false);
    run (0.5, false);
    EXPECT_NEAR (p.gainOverLast (0.3), 0.0, 0.1) << "inactive side chain: the loud input opens";
    EXPECT_EQ (p.meters().back().sideChainActive(), 0.f);
}

TEST (Gating, ASideChainTheHostDoesNotPassIsNoSideChain)
{
    // The bus is active, but the host passes the main input alone: the main input detects.
    Processor p (true, 48000.0, 256, TestHost::BusLayout{2, 2, 2});
    ASSERT_TRUE (p.ok());
    setGate (p);
    auto& session = *p.session;
    auto loud = tone (-10.0);
    for (int32 b = 0; b < 100; ++b)
    {
        for (int32 s = 0; s < p.frames; ++s)
            for (int32 c = 0; c < 2; ++c)
            {
                session.in (c)[s] = loud (c, p.position + s);
                session.side (c)[s] = 0.f;
            }
        session.prepare (p.frames).numInputs = 1;
        session.process();
        p.position += p.frames;
    }
    double in = 0.0, out = 0.0;
    for (int32 s = 0; s < p.frames; ++s)
    {
        in += double (session.in (0)[s]) * session.in (0)[s];
        out += double (session.out (0)[s]) * session.out (0)[s];
    }
    EXPECT_NEAR (10.0 * std::log10 (out / in), 0.0, 0.1);
}

// Hosts often hand the same buffers for input and output.
TEST (Gating, InPlaceBuffersGiveTheSameOutput)
{
    Processor apart, inPlace;
    ASSERT_TRUE (apart.ok() && inPlace.ok());
    auto signal = [] (int32 c, int64_t n)
    {
        return static_cast<float> ((n / 6000) % 2 ? 0.3 : 0.003) *
               static_cast<float> (std::sin (0.05 * n + c));
    };
    for (Processor* p : {&apart, &inPlace})
        p->set (kTagLookaheadTime, std::log (4.0) / std::log (1001.0)); // 3 ms: the ring in use
    for (int32 b = 0; b < 200; ++b)
    {
        for (Processor* p : {&apart, &inPlace})
        {
            for (int32 c = 0; c < 2; ++c)
                for (int32 s = 0; s < p->frames; ++s)
                    p->session->in (c)[s] = signal (c, p->position + s);
            ProcessData& data = p->session->prepare (p->frames);
            if (p == &inPlace)
                data.outputs[0].channelBuffers32 = data.inputs[0].channelBuffers32;
            p->session->process();
            p->position += p->frames;
        }
        for (int32 c = 0; c < 2; ++c)
            for (int32 s = 0; s < apart.frames; ++s)
                ASSERT_EQ (inPlace.session->in (c)[s], apart.session->out (c)[s])
                    << "block " << b << " channel " << c << " sample " << s;
    }
}

TEST (Gating, BypassReturnsTheInputExactlyAfterItsFade)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    setGate (p);
    p.runFor (0.3, tone (-40.0));
    p.set (kTagBypass, 1.0);
    p.runFor (0.5, tone (-40.0));
    size_t n = p.outputs[0].size();
    size_t tail = 9600; // the last 0.2 s, well after the fade
    for (int32 c = 0; c < 2; ++c)
        for (size_t k = n - tail; k < n; ++k)
            ASSERT_EQ (p.outputs[c][k], p.inputs[c][k]) << "channel " << c << " sample " << k;
    p.set (kTagBypass, 0.0);
    p.runFor (0.5, tone (-40.0));
    EXPECT_NEAR (p.gainOverLast (0.2), kRange, 0.5) << "gating again";
}

// Seconds from the end of a burst until the gate gain falls below one half, over a constant
// quiet level (so the gain is output over input at every sample).
double closingTime (Processor& p)
{
    p.runFor (0.3, level (-10.0));
    size_t burstEnd = p.outputs[0].size();
    p.runFor (2.5, level (-40.0));
    for (size_t k = burstEnd; k < p.outputs[0].size(); ++k)
        if (p.outputs[0][k] / p.inputs[0][k] < 0.5f)
            return static_cast<double> (k - burstEnd) / 48000.0;
    return -1.0;
}

TEST (Gating, ASynchronisedHoldFollowsTheHostTempo)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.set (kTagReleaseTime, 0.0); // the shortest release: the closing time is the hold
    p.set (kTagHoldOpenTime, holdOpenMs (100.0));
    p.runFor (0.5, level (-40.0));
    double milliseconds = closingTime (p);

    p.set (kTagSyncHoldOpen, 1.0);
    p.set (kTagHoldOpenNotes, 8.0 / 20.0);
    p.session->context().tempo = 120.0;
    p.runFor (0.5, level (-40.0));
    double at120 = closingTime (p);
    p.session->context().tempo = 60.0;
    p.runFor (0.5, level (-40.0));
    double at60 = closingTime (p);

    ASSERT_GT (milliseconds, 0.0);
    ASSERT_GT (at120, 0.0);
    // Half the tempo, twice the hold: what the gate adds to its hold is the same either way.
    double hold120 = at60 - at120;
    EXPECT_GT (hold120, 0.005);
    EXPECT_NEAR (at120 - hold120, milliseconds - 0.100, 0.002);
    EXPECT_EQ (p.state()[kTagHoldOpenNotesMenu], asFloat (8.0 / 20.0)) << "the menu follows";
}

TEST (Gating, AHostileContextKeepsTheLastGoodTempoAndSignature)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.set (kTagSyncLookahead, 1.0);
    p.set (kTagLookaheadTime + 16, 5.0 / 19.0); // Lookahead Notes
    p.runFor (0.2, tone (-20.0));
    uint32 latency = p.plug->processor()->getLatencySamples();
    ASSERT_GT (latency, 0u);
    auto& context = p.session->context();
    struct Case
    {
        const char* name;
        double tempo;
        int32 numerator;
        int32 denominator;
    };
    const Case cases[] = {
        {"NaN tempo", std::numeric_limits<double>::quiet_NaN(), 4, 4},
        {"zero tempo and signature", 0.0, 0, 0},
        {"negative", -120.0, -3, -8},
        {"infinite tempo", std::numeric_limits<double>::infinity(), 7, 0},
        {"too large for a float", 1.0e300, 4, 4},
    };
    for (const Case& c : cases)
    {
        context.tempo = c.tempo;
        context.timeSigNumerator = c.numerator;
        context.timeSigDenominator = c.denominator;
        p.runFor (0.1, tone (-10.0));
        EXPECT_EQ (p.plug->processor()->getLatencySamples(), latency) << c.name;
        for (float sample : p.outputs[0])
            ASSERT_TRUE (std::isfinite (sample)) << c.name;
    }
}

TEST (Gating, BlocksWithoutUsableBuffersTouchNoAudioButTakeParameters)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.run (4, tone (-20.0));
    auto& session = *p.session;
    struct Case
    {
        const char* name;
        std::function<void (ProcessData&)> spoil;
    };
    float* none[2] = {nullptr, nullptr};
    const Case cases[] = {
        {"null input buffers", [&] (ProcessData& d) { d.inputs[0].channelBuffers32 = none; }},
        {"null output buffer array",
         [&] (ProcessData& d) { d.outputs[0].channelBuffers32 = nullptr; }},
        {"no samples", [] (ProcessData& d) { d.numSamples = 0; }},
        {"negative samples", [] (ProcessData& d) { d.numSamples = -64; }},
        {"no output bus", [] (ProcessData& d) { d.numOutputs = 0; }},
        {"no buses at all", [] (ProcessData& d)
         { d.numInputs = 0, d.inputs = nullptr, d.numOutputs = 0, d.outputs = nullptr; }},
    };
    double gain = -40.0;
    for (const Case& c : cases)
    {
        gain += 3.0;
        for (int32 ch = 0; ch < 2; ++ch)
            std::fill (session.out (ch), session.out (ch) + p.frames, 7.f);
        session.inputChanges().add (kTagOutputGain, 0, gainDb (gain));
        ProcessData& data = session.prepare (p.frames);
        c.spoil (data);
        EXPECT_EQ (session.process(), kResultOk) << c.name;
        EXPECT_EQ (p.state()[kTagOutputGain], asFloat (gainDb (gain))) << c.name;
        EXPECT_EQ (session.out (0)[0], 7.f) << c.name << ": the output was touched";
    }
    // A good block afterwards runs and clears the output's silence flags.
    ProcessData& data = session.prepare (p.frames);
    data.outputs[0].silenceFlags = ~uint64 (0);
    EXPECT_EQ (session.process(), kResultOk);
    EXPECT_EQ (data.outputs[0].silenceFlags, 0u);
    EXPECT_NE (session.out (0)[0], 7.f);
}

// Six ordinary automation points once drove the gain below the range, to zero, and then, with
// the last one, to an inverted, growing output. Stereo noise alternating between two levels every
// eight blocks of 256; each point at offset 0 of its block.
TEST (Gating, SixAutomationPointsKeepTheGainBetweenTheRangeAndUnity)
{
    constexpr double kRangePoint = 0.81149006812531166;
    struct Point
    {
        int32 block;
        ParamID tag;
        double value;
    };
    const Point points[] = {
        {21, kTagTriggerLevel, 0.0}, {25, kTagDuck, 1.0},         {26, kTagRange, kRangePoint},
        {29, kTagReleaseShape, 0.0}, {30, kTagLinkChannels, 0.0}, {43, kTagAttackShape, 0.0},
    };
    struct Case
    {
        const char* name;
        size_t points;
        bool suppressClicks;
    };
    const Case cases[] = {
        {"the six points", 6, false},
        {"the first five", 5, false},
        {"the six points with Suppress Clicks", 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Processor p (true, 48000.0, 256);
        ASSERT_TRUE (p.ok());
        setGate (p);
        if (c.suppressClicks)
            p.set (kTagSuppressClicks, 1.0);
        uint32_t noise = 12345;
        float peak = 0.f;
        for (int32 block = 0; block < 100; ++block)
        {
            for (size_t i = 0; i < c.points; ++i)
                if (points[i].block == block)
                    p.set (points[i].tag, points[i].value);
            const float level = (block / 8) % 2 == 0 ? 0.5f : 0.0005f;
            peak = std::max (peak, level);
            p.run (1,
                   [&] (int32, int64_t)
                   {
                       noise = noise * 1664525u + 1013904223u;
                       return level * (static_cast<float> (noise >> 8) / 8388608.f - 1.f);
                   });
            const float rangeDb =
                block >= 26 ? -120.f + asFloat (kRangePoint) * 120.f : asFloat (kRange);
            const float floor = std::pow (10.f, rangeDb / 20.f);
            for (int32 ch = 0; ch < 2; ++ch)
                for (size_t k = p.outputs[ch].size() - 256; k < p.outputs[ch].size(); ++k)
                {
                    const float x = std::fabs (p.inputs[ch][k]), y = p.outputs[ch][k];
                    ASSERT_TRUE (std::isfinite (y)) << "block " << block;
                    if (c.suppressClicks)
                    {
                        // The crossovers shift phases, so a sample is bounded by the peak only;
                        // the fade around the switch is over after 0.2 s.
                        ASSERT_LE (std::fabs (y), 2.f * peak) << "block " << block;
                        continue;
                    }
                    // Never above the input (0 dB output gain), never below it times the floor.
                    ASSERT_LE (std::fabs (y), x * 1.000001f) << "block " << block;
                    ASSERT_GE (std::fabs (y), x * floor * 0.9999f) << "block " << block;
                }
        }
    }
}

// Lookahead 10 ms at 48 kHz: 480 samples of latency, reported and applied, bypassed or not.
TEST (Gating, BypassedOrNotAClickComesOutAtTheReportedLatency)
{
    for (bool bypassed : {false, true})
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "gating");
        Processor p;
        ASSERT_TRUE (p.ok());
        p.set (kTagRange, 1.0); // 0 dB: the gate itself passes everything
        p.set (kTagLookaheadTime, std::log (11.0) / std::log (1001.0));
        p.set (kTagBypass, bypassed ? 1.0 : 0.0);
        p.runFor (0.5); // silence, past the fades
        const uint32 latency = p.plug->processor()->getLatencySamples();
        ASSERT_EQ (latency, 480u);
        const int64_t click = p.position + 100;
        p.run (8, [click] (int32, int64_t n) { return n == click ? 0.8f : 0.f; });
        for (int32 ch = 0; ch < 2; ++ch)
        {
            const auto& out = p.outputs[ch];
            size_t loudest = 0;
            for (size_t k = 0; k < out.size(); ++k)
                if (std::fabs (out[k]) > std::fabs (out[loudest]))
                    loudest = k;
            EXPECT_EQ (static_cast<int64_t> (loudest), click + latency) << "channel " << ch;
            EXPECT_EQ (out[loudest], 0.8f) << "channel " << ch;
        }
    }
}

// A tempo ramp over four bars with a synchronised lookahead: the delay follows the tempo once it
// holds, so a transparent gate's output stays the delayed input, but for one fade at the end.
TEST (Gating, ATempoRampMovesASynchronisedLookaheadWithOneFade)
{
    Processor p (true, 48000.0, 512);
    ASSERT_TRUE (p.ok());
    auto& context = p.session->context();
    context.tempo = 100.0;
    p.set (kTagRange, 1.0); // 0 dB: transparent
    p.set (kTagSyncLookahead, 1.0);
    p.set (kTagLookaheadTime + 16, 7.0 / 19.0); // Lookahead Notes "1/16"
    auto signal = tone (-20.0, 440.0);
    p.runFor (1.0, signal);

    // The delayed input's level against the output's, 10 ms at a time, with the delay that the
    // processor reported for the block in which each window starts.
    std::vector<uint32> latencies;
    auto runBlock = [&]
    {
        p.run (1, signal);
        latencies.push_back (p.plug->processor()->getLatencySamples());
    };
    const size_t start = p.outputs[0].size();
    const uint32 before = p.plug->processor()->getLatencySamples();
    // Four bars of 4/4 from 100 to 140 beats per minute, a new tempo every block.
    double beats = 0.0;
    while (beats < 16.0)
    {
        context.tempo = 100.0 + 40.0 * beats / 16.0;
        beats += 512.0 / 48000.0 * context.tempo / 60.0;
        runBlock();
    }
    for (int32 b = 0; b < 120; ++b) // 1.3 s at 140
        runBlock();
    const uint32 after = p.plug->processor()->getLatencySamples();
    EXPECT_EQ (before, 7200u); // "1/16" at 100: 150 ms
    EXPECT_EQ (after, 5143u);  // at 140: 107.14 ms

    constexpr size_t kWindow = 480;
    int32 runsOff = 0;
    bool off = false;
    int32 windowsOff = 0;
    for (size_t w = start; w + kWindow <= p.outputs[0].size(); w += kWindow)
    {
        const uint32 delay = latencies[(w - start) / 512];
        double o = 0.0, i = 0.0;
        for (size_t k = w; k < w + kWindow; ++k)
        {
            o += double (p.outputs[0][k]) * p.outputs[0][k];
            i += double (p.inputs[0][k - delay]) * p.inputs[0][k - delay];
        }
        const bool windowOff = std::fabs (10.0 * std::log10 (o / i)) > 1.0;
        windowsOff += windowOff ? 1 : 0;
        runsOff += windowOff && !off ? 1 : 0;
        off = windowOff;
    }
    EXPECT_EQ (runsOff, 1) << "one fade";
    // 50 ms down and about 100 ms back up: some 16 windows of 10 ms.
    EXPECT_LE (windowsOff, 20);
}

} // namespace
} // namespace ProcessorTests
