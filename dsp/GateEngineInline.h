// Gate engine: the per-sample pieces that the block loop inlines (the state machine, the curves and
// the domain conversions), shared with the curve functions that the setters select. Internal to
// dsp/.
#pragma once

#include "GateEngine.h"

#include <cmath>

namespace Dsp
{

namespace GateEngineClamps
{
// Upper clamp first: NaN goes to the top. Each step is written as one min or max instruction
// takes it: p < high ? p : high gives the bits of p <= high ? p : high for a high that is not
// zero (every bound here), and low > p ? low : p those of p >= low ? p : low for a p that is not
// NaN.
inline float clampState (float p, float low, float high)
{
    p = p < high ? p : high;
    return low > p ? low : p;
}

// Lower clamp first: NaN goes to the bottom.
inline float clampStateDown (float p, float low, float high)
{
    p = p > low ? p : low;
    return p < high ? p : high;
}
} // namespace GateEngineClamps

inline float GateEngine::cachedStateToGain (Envelope& env, float p)
{
    // A state that rests at an end of its domain keeps its gain: no power function for it.
    if (p == env.cacheState)
        return env.cacheGain;
    const float g = stateToGain (p);
    env.cacheState = p;
    env.cacheGain = g;
    return g;
}

inline float GateEngine::smoothGain (float g, float b, float r) const
{
    r = g * (1.0f - b) + b * r;
    return GateEngineClamps::clampState (r, floorGain, 1.0f);
}

// The curves: move p, turn it into a gain g, smooth g into r. Each holds p inside its own domain
// from both sides and r inside [floorGain, 1].

template <GateEngine::CurveKind Kind> inline void GateEngine::attackStep (Envelope& env)
{
    using namespace GateEngineClamps;
    float p = env.state;
    if constexpr (Kind == CurveKind::kLinear)
    {
        p = clampState (p / attackFloorStep, floorGain, 1.0f);
        const float b = attackSmoothing;
        env.state = p;
        env.gain = clampState ((1.0f - b) * p + b * env.gain, floorGain, 1.0f);
        return;
    }
    else if constexpr (Kind == CurveKind::kUnity)
    {
        // The unity pair leaves p where the chosen curve of that direction would end, so the real
        // curves take over from a consistent state when the range drops below 0 dB again.
        env.state = unityOpenState;
        env.gain = 1.0f;
        return;
    }
    else
    {
        if constexpr (Kind == CurveKind::kSCurve)
            p = p > 0.5f ? 1.0f - (1.0f - p) * attackStateStep : p / attackStateStep;
        else if constexpr (Kind == CurveKind::kArched)
            p = 1.0f - (1.0f - p) * attackStateStep;
        else
            p = p / attackStateStep;
        p = clampState (p, stateMin, stateMax);
        env.state = p;
        env.gain = smoothGain (cachedStateToGain (env, p), attackSmoothing, env.gain);
    }
}

template <GateEngine::CurveKind Kind> inline void GateEngine::releaseStep (Envelope& env)
{
    using namespace GateEngineClamps;
    float p = env.state;
    if constexpr (Kind == CurveKind::kLinear)
    {
        p = clampStateDown (p * releaseFloorStep, floorGain, 1.0f);
        const float b = releaseSmoothing;
        env.state = p;
        env.gain = clampState ((1.0f - b) * p + b * env.gain, floorGain, 1.0f);
        return;
    }
    else if constexpr (Kind == CurveKind::kUnity)
    {
        env.state = unityClosedState;
        env.gain = 1.0f;
        return;
    }
    else
    {
        if constexpr (Kind == CurveKind::kSCurve)
            p = p > 0.5f ? 1.0f - (1.0f - p) / releaseStateStep : releaseStateStep * p;
        else if constexpr (Kind == CurveKind::kArched)
            p = 1.0f - (1.0f - p) / releaseStateStep;
        else
            p = releaseStateStep * p;
        p = clampStateDown (p, stateMin, stateMax);
        env.state = p;
        env.gain = smoothGain (cachedStateToGain (env, p), releaseSmoothing, env.gain);
    }
}

inline void GateEngine::runCurve (Envelope& env, bool open)
{
    // A step that left state and gain as they were leaves them so at every later step of the same
    // direction and coefficients: the envelope rests, and its curve is skipped until something
    // changes (a new value, a transition, new coefficients).
    const float p = env.state;
    const float r = env.gain;
    if (p == env.restState && r == env.restGain)
        return;
    switch (open ? attackKind : releaseKind)
    {
    case CurveKind::kLinear:
        open ? attackStep<CurveKind::kLinear> (env) : releaseStep<CurveKind::kLinear> (env);
        break;
    case CurveKind::kSCurve:
        open ? attackStep<CurveKind::kSCurve> (env) : releaseStep<CurveKind::kSCurve> (env);
        break;
    case CurveKind::kArched:
        open ? attackStep<CurveKind::kArched> (env) : releaseStep<CurveKind::kArched> (env);
        break;
    case CurveKind::kScooped:
        open ? attackStep<CurveKind::kScooped> (env) : releaseStep<CurveKind::kScooped> (env);
        break;
    case CurveKind::kUnity:
        open ? attackStep<CurveKind::kUnity> (env) : releaseStep<CurveKind::kUnity> (env);
        break;
    }
    if (env.state == p && env.gain == r)
    {
        env.restState = p;
        env.restGain = r;
    }
}

inline void GateEngine::convertState (Envelope& env, HookKind hook)
{
    using namespace GateEngineClamps;
    if (hook == HookKind::kToLinear)
        env.state = clampState (stateToGain (env.state), floorGain, 1.0f);
    else if (hook == HookKind::kToDb)
        env.state = clampState (gainToState (env.state), stateMin, stateMax);
}

inline void GateEngine::runStateMachine (Envelope& env, float level, uint32_t& onsets)
{
    // Trigger with hold open.
    bool trig = env.triggered;
    if (!trig && level > attackThreshold)
        trig = true;
    if (trig)
    {
        if (level > releaseThreshold)
            env.holdOpenCount = 0;
        else if (env.holdOpenCount < holdOpenSamples)
            env.holdOpenCount += 1;
        else
            trig = false;
    }
    env.triggered = trig;

    // Delayed attack.
    if (trig)
    {
        if (env.delayAttCount < delayAttSamples)
        {
            env.delayAttCount += 1;
            env.delayAttActive = true;
        }
        else
        {
            env.delayAttActive = false;
        }
    }
    else
    {
        env.delayAttCount = 0;
        env.delayAttActive = false;
    }

    // Forced release, counted on top of the delay. The count is cleared outside a trigger even
    // while force release is off, so a stale count cannot cut a later opening short.
    if (forceRelSamples == delayAttSamples)
    {
        env.forceRelActive = false;
        if (!trig)
            env.forceRelCount = 0;
    }
    else if (trig)
    {
        if (env.forceRelCount < forceRelSamples)
        {
            env.forceRelCount += 1;
            env.forceRelActive = false;
        }
        else
        {
            env.forceRelActive = true;
        }
    }
    else
    {
        env.forceRelCount = 0;
        env.forceRelActive = false;
    }

    // Beat skip, decided once per opening; every onset counts, skipped ones too.
    if (trig && !env.triggeredPrev)
    {
        env.skipActive = skipHash (onsets, skipPattern) < skipProbability;
        onsets += 1;
    }

    // Hold closed.
    if (!trig && env.triggeredPrev)
        env.holdClosedActive = true;
    if (env.holdClosedActive)
    {
        if (env.holdClosedCount < holdClosedSamples)
        {
            env.holdClosedCount += 1;
        }
        else if (!trig)
        {
            env.holdClosedActive = false;
            env.holdClosedCount = 0;
        }
    }

    env.triggeredPrev = trig;
    const bool wasOpen = env.gateOpen;
    env.gateOpenPrev = wasOpen;
    bool open = trig && !env.delayAttActive && !env.forceRelActive && !env.holdClosedActive &&
                !env.skipActive;
    if (duck)
        open = !open;
    env.gateOpen = open;

    if (open != wasOpen)
    {
        convertState (env, open ? openHookKind : closeHookKind);
        env.restState = kNoState; // the other direction: no known rest
    }
    runCurve (env, open);
}

} // namespace Dsp
