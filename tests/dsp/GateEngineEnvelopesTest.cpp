// The envelope curves against closed forms of their per-sample
// steps, and the domain change between curves of different kinds.
#include "GateEngine.h"
#include "GateEngineProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Dsp;

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kTimeMs = 10.0f;
constexpr double kN = 480.0; // 10 ms at 48 kHz
constexpr double kRangeDb = -60.0;

enum Shape
{
    kLinear,
    kSCurve,
    kArched,
    kScooped
};

struct Curves
{
    GateEngine engine;
    GateEngineProbe probe{engine};

    Curves (int32_t attackShape, int32_t releaseShape)
    {
        engine.setSampleRate (kRate);
        engine.setRange (static_cast<float> (kRangeDb));
        engine.setAttackTime (kTimeMs);
        engine.setReleaseTime (kTimeMs);
        engine.setAttackShape (attackShape);
        engine.setReleaseShape (releaseShape);
        engine.setInputChannels (1); // builds envelope 0
    }
};

// Closed forms, in double, from the state scale: decibel states map linearly onto the range.
struct Model
{
    double sMin, sMax, floor;

    double gainOfDbState (double p) const
    {
        return std::pow (10.0, kRangeDb * (p - sMax) / (sMin - sMax) / 20.0);
    }
    // The state after n samples from the start of a full sweep.
    double attackState (Shape shape, double n) const
    {
        const double f = n / kN;
        switch (shape)
        {
        case kLinear:
            return std::pow (floor, 1.0 - f);
        case kScooped:
            return sMin * std::pow (sMax / sMin, f);
        case kArched:
            return 1.0 - (1.0 - sMin) * std::pow (sMin / sMax, f);
        case kSCurve:
        {
            const double low = sMin * std::pow (sMax / sMin, f); // scooped up to the middle
            return low <= 0.5 ? low : -1.0; // (only the first half is asked for)
        }
        }
        return 0.0;
    }
    double releaseState (Shape shape, double n) const
    {
        const double f = n / kN;
        switch (shape)
        {
        case kLinear:
            return std::pow (floor, f);
        case kScooped:
            return sMax * std::pow (sMin / sMax, f);
        case kArched:
            return 1.0 - (1.0 - sMax) * std::pow (sMax / sMin, f);
        case kSCurve:
        {
            const double high =
                1.0 - (1.0 - sMax) * std::pow (sMax / sMin, f); // arched down to the middle
            return high > 0.5 ? high : -1.0;
        }
        }
        return 0.0;
    }
    double gain (Shape shape, double p) const { return shape == kLinear ? p : gainOfDbState (p); }
    // Samples of a full sweep: N, except S-Curve, whose
    // two halves each take ln(0.5/sMin)/ln(sMax/sMin) N.
    double sweepSamples (Shape shape) const
    {
        if (shape != kSCurve)
            return kN;
        const double ratio = std::log (sMax / sMin);
        const double first = std::ceil (kN * std::log (0.5 / sMin) / ratio);
        const double middle = sMin * std::pow (sMax / sMin, first / kN);
        return first + std::ceil (kN * std::log ((1.0 - middle) / (1.0 - sMax)) / ratio);
    }
};

Model modelOf (const GateEngineProbe& probe)
{
    return {probe.stateMin(), probe.stateMax(), probe.floorGain()};
}
} // namespace

TEST (GateEngineEnvelopes, EachShapeFollowsItsClosedFormFromEndToEnd)
{
    const char* names[] = {"Linear", "S-Curve", "Arched", "Scooped"};
    for (int32_t s = 0; s < 4; ++s)
    {
        const Shape shape = static_cast<Shape> (s);
        for (bool attack : {true, false})
        {
            SCOPED_TRACE (testing::Message() << names[s] << (attack ? " attack" : " release"));
            Curves curves (shape, shape);
            GateEngineProbe& probe = curves.probe;
            const Model model = modelOf (probe);
            const double bottom = shape == kLinear ? model.floor : model.sMin;
            const double top = shape == kLinear ? 1.0 : model.sMax;
            probe.state() = static_cast<float> (attack ? bottom : top);
            probe.gain() = static_cast<float> (model.gain (shape, attack ? bottom : top));

            // The smoothed gain r follows g through a one-pole with b = floor^(8/N).
            const double b = std::pow (model.floor, 8.0 / kN);
            double r = model.gain (shape, attack ? bottom : top);
            for (int32_t n = 1; n <= 240; ++n)
            {
                attack ? probe.attackStep() : probe.releaseStep();
                const double p =
                    attack ? model.attackState (shape, n) : model.releaseState (shape, n);
                r = (1.0 - b) * model.gain (shape, p) + b * r;
            }
            const double half =
                attack ? model.attackState (shape, 240) : model.releaseState (shape, 240);
            // 240 float steps, each off by at most an ulp of the step factor: 1e-4 relative.
            EXPECT_NEAR (probe.state(), half, half * 1e-4);
            EXPECT_NEAR (probe.gain(), r, r * 1e-3);

            // The rest of the sweep: the end state is reached,
            // and clamped, after the closed-form count.
            const float end = static_cast<float> (attack ? top : bottom);
            int32_t n = 240;
            while (probe.state() != end && n < 2000)
            {
                attack ? probe.attackStep() : probe.releaseStep();
                ++n;
            }
            // Float rounding of the step factor moves the crossing by at most one sample.
            EXPECT_NEAR (n, model.sweepSamples (shape), 1.0);
            attack ? probe.attackStep() : probe.releaseStep();
            EXPECT_EQ (probe.state(), end);
        }
    }
}

TEST (GateEngineEnvelopes, ACurveOfTheOtherKindTakesTheStateOverAtTheSameGain)
{
    struct Case
    {
        int32_t attackShape, releaseShape;
    };
    const Case cases[] = {
        {kLinear, kSCurve}, {kLinear, kScooped}, {kArched, kLinear}, {kSCurve, kLinear}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "attack " << c.attackShape << " release " << c.releaseShape);
        Curves curves (c.attackShape, c.releaseShape);
        GateEngineProbe& probe = curves.probe;
        const Model model = modelOf (probe);
        const bool attackLinear = c.attackShape == kLinear;
        auto gainOf = [&] (bool linear)
        { return linear ? probe.state() : probe.stateToGain (probe.state()); };

        // Closed, in the release curve's domain; open partway, then close partway, then open again.
        probe.state() = static_cast<float> (attackLinear ? model.sMin : model.floor);
        for (int32_t round = 0; round < 2; ++round)
        {
            const float closedGain = gainOf (!attackLinear);
            probe.openHook();
            EXPECT_NEAR (gainOf (attackLinear), closedGain, closedGain * 1e-4);
            for (int32_t n = 0; n < 150; ++n)
                probe.attackStep();
            const float openGain = gainOf (attackLinear);
            probe.closeHook();
            EXPECT_NEAR (gainOf (!attackLinear), openGain, openGain * 1e-4);
            for (int32_t n = 0; n < 100; ++n)
                probe.releaseStep();
        }
    }
}

TEST (GateEngineEnvelopes, AShapeChangeOfTheOtherKindConvertsTheRunningStateAtTheSameGain)
{
    // Halfway through an opening and halfway through a closing, a new shape of the other kind
    // takes the state over at the gain it had; one of the same kind reads it as it stands.
    GateEngine engine;
    GateEngineProbe probe{engine};
    engine.setSampleRate (kRate);
    engine.setRange (static_cast<float> (kRangeDb));
    engine.setAttackShape (kLinear);
    engine.setReleaseShape (kLinear);
    engine.setAttackTime (kTimeMs);
    engine.setReleaseTime (kTimeMs);
    engine.setAttackThreshold (-20.0f);
    engine.setReleaseThreshold (-20.0f);
    engine.setDelayAttTime (0.0f);
    engine.setHoldOpenTime (0.0f);
    engine.setInputChannels (1);
    engine.setOutputChannels (1);
    engine.updateAll();
    auto runAt = [&engine] (float level)
    {
        float in[100], out[100];
        for (float& x : in)
            x = level;
        const float* input[1] = {in};
        float* output[1] = {out};
        engine.processBlock (nullptr, input, output, 100);
    };
    struct Step
    {
        float level; // 100 samples of it first: partway into the opening or the closing
        bool attack; // which shape then changes
        int32_t shape;
        bool convert; // of the other kind than the shape before
    };
    // clang-format off
    const Step steps[] = {
        {0.5f,  true,  kSCurve,  true},   // Linear to S-Curve, open
        {0.5f,  true,  kArched,  false},  // S-Curve to Arched
        {0.5f,  true,  kLinear,  true},   // back to Linear
        {0.01f, false, kScooped, true},   // closing: Linear to Scooped
        {0.01f, false, kSCurve,  false},
        {0.01f, false, kLinear,  true},
    };
    // clang-format on
    bool attackLinear = true, releaseLinear = true;
    for (const Step& step : steps)
    {
        SCOPED_TRACE (testing::Message() << (step.attack ? "attack " : "release ") << step.shape);
        runAt (step.level);
        const bool wasLinear = step.attack ? attackLinear : releaseLinear;
        const float before = probe.state();
        const float gainBefore = wasLinear ? before : probe.stateToGain (before);
        ASSERT_GT (gainBefore, probe.floorGain() * 1.1f); // partway, away from either end
        ASSERT_LT (gainBefore, 0.95f);
        step.attack ? engine.setAttackShape (step.shape) : engine.setReleaseShape (step.shape);
        (step.attack ? attackLinear : releaseLinear) = step.shape == kLinear;
        const bool linear = step.shape == kLinear;
        if (!step.convert)
        {
            EXPECT_EQ (probe.state(), before);
            continue;
        }
        const float gainAfter = linear ? probe.state() : probe.stateToGain (probe.state());
        EXPECT_NEAR (gainAfter, gainBefore, gainBefore * 1e-4);
    }
}
