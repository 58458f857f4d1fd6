// Gate engine: the four attack and four release curves,
// the domain hooks, their coefficients and the range.
//
// "Linear" keeps the state p as the gain itself, between floorGain and 1; the other shapes keep p
// between stateMin and stateMax, mapped linearly onto decibels between the range and 0 dB. Every
// curve holds p inside its own domain from both sides and the smoothed gain r inside [floorGain,
// 1], whatever state a range, shape or channel change left behind: a state outside the domain
// would otherwise be divided or multiplied away from it every sample. The clamps are written so
// that a NaN lands on a clamp value instead of staying NaN.
#include "GateEngine.h"

#include <cmath>

float GateEngine::stateToGain (float p) const
{
    return std::pow (10.0f, (p * dbScale + dbOffset) * 0.05f);
}

float GateEngine::gainToState (float g) const
{
    return (20.0f * std::log10 (g) - dbOffset) / dbScale;
}

namespace
{
// Upper clamp first: NaN goes to the top.
inline float clampState (float p, float low, float high)
{
    p = p <= high ? p : high;
    return p >= low ? p : low;
}
} // namespace

float GateEngine::closedState() const
{
    return releaseCurve == &releaseLinear ? floorGain : stateMin;
}

void GateEngine::convertStates (bool open, bool toLinear)
{
    // The envelopes whose running curve changed domain: p turns into the same gain in the other
    // domain (at a 0 dB range, where every state is unity, the matching end of the new domain).
    for (int32_t k = 0; k < envelopeCountApplied; ++k)
    {
        if (gateOpen[k] != open)
            continue;
        float& p = envelopeState[k];
        if (floorGain >= 1.0f)
            p = open ? (toLinear ? 1.0f : stateMax) : (toLinear ? 1.0f : stateMin);
        else if (toLinear)
            p = clampState (stateToGain (p), floorGain, 1.0f);
        else
            p = clampState (gainToState (p), stateMin, stateMax);
    }
}

void GateEngine::setAttackShape (int32_t shape)
{
    const bool wasLinear = attackCurve == &attackLinear;
    switch (shape)
    {
    case 0:
        attackCurve = &attackLinear;
        break;
    case 1:
        attackCurve = &attackSCurve;
        break;
    case 2:
        attackCurve = &attackArched;
        break;
    case 3:
        attackCurve = &attackScooped;
        break;
    default:
        break; // an unknown shape keeps the curve
    }
    const bool linear = attackCurve == &attackLinear;
    if (linear != wasLinear)
        convertStates (true, linear);
    selectTransitionHooks();
}

void GateEngine::setReleaseShape (int32_t shape)
{
    const bool wasLinear = releaseCurve == &releaseLinear;
    switch (shape)
    {
    case 0:
        releaseCurve = &releaseLinear;
        break;
    case 1:
        releaseCurve = &releaseSCurve;
        break;
    case 2:
        releaseCurve = &releaseArched;
        break;
    case 3:
        releaseCurve = &releaseScooped;
        break;
    default:
        break;
    }
    const bool linear = releaseCurve == &releaseLinear;
    if (linear != wasLinear)
        convertStates (false, linear);
    selectTransitionHooks();
}

void GateEngine::selectTransitionHooks()
{
    const bool attackIsLinear = attackCurve == &attackLinear;
    const bool releaseIsLinear = releaseCurve == &releaseLinear;
    unityOpenState = attackIsLinear ? 1.0f : stateMax;
    unityClosedState = releaseIsLinear ? 1.0f : stateMin;

    // At a range of 0 dB the curves' smoothing freezes at 1 and toDbState divides by a zero scale;
    // the gate is transparent there, so a unity pair runs instead and needs no domain change.
    if (floorGain >= 1.0f)
    {
        activeAttack = &attackUnity;
        activeRelease = &releaseUnity;
        openHook = &keepState;
        closeHook = &keepState;
        return;
    }
    activeAttack = attackCurve;
    activeRelease = releaseCurve;
    if (attackIsLinear == releaseIsLinear)
    {
        openHook = &keepState;
        closeHook = &keepState;
    }
    else if (attackIsLinear)
    {
        openHook = &toLinearState;
        closeHook = &toDbState;
    }
    else
    {
        openHook = &toDbState;
        closeHook = &toLinearState;
    }
}

void GateEngine::updateAttack (bool force)
{
    const float ms = attackSync ? noteValueBeats (attackNote, tempo) : attackTime;
    if (ms == attackMs && !force)
        return;
    attackMs = ms;
    // 1 / (attack time in samples); 999.99994 is the float just below 1000.
    const float power = 999.99994f / (ms * sampleRate);
    attackStateStep = std::pow (stateMin / stateMax, power);
    attackFloorStep = std::pow (floorGain, power);
    attackSmoothing = std::pow (floorGain, power * 8.0f);
}

void GateEngine::updateRelease (bool force)
{
    const float ms = releaseSync ? noteValueBeats (releaseNote, tempo) : releaseTime;
    if (ms == releaseMs && !force)
        return;
    releaseMs = ms;
    const float power = 999.99994f / (ms * sampleRate);
    releaseStateStep = std::pow (stateMin / stateMax, power);
    releaseFloorStep = std::pow (floorGain, power);
    releaseSmoothing = std::pow (floorGain, power * 8.0f);
}

void GateEngine::setRange (float db)
{
    // Without a finite range the decibel curves' gains and smoothing turn to NaN, and the smoothed
    // envelope gain would keep it after a valid range follows.
    if (db == rangeDb || !std::isfinite (db))
        return;
    floorGain = std::pow (10.0f, db / 20.0f);
    rangeDb = db;
    dbScale = db / (stateMin - stateMax);
    dbOffset = -(dbScale * stateMax);
    updateAttack (true);
    updateRelease (true);
    selectTransitionHooks();
}

// The curves: move p, turn it into a gain g, smooth g into r.

inline float GateEngine::smoothGain (float g, float b, float r) const
{
    r = g * (1.0f - b) + b * r;
    return clampState (r, floorGain, 1.0f);
}

void GateEngine::attackLinear (GateEngine& e, int32_t k)
{
    const float p = clampState (e.envelopeState[k] / e.attackFloorStep, e.floorGain, 1.0f);
    const float b = e.attackSmoothing;
    e.envelopeState[k] = p;
    e.envelopeGain[k] = clampState ((1.0f - b) * p + b * e.envelopeGain[k], e.floorGain, 1.0f);
}

void GateEngine::attackSCurve (GateEngine& e, int32_t k)
{
    float p = e.envelopeState[k];
    p = p > 0.5f ? 1.0f - (1.0f - p) * e.attackStateStep : p / e.attackStateStep;
    p = clampState (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.attackSmoothing, e.envelopeGain[k]);
}

void GateEngine::attackArched (GateEngine& e, int32_t k)
{
    float p = 1.0f - (1.0f - e.envelopeState[k]) * e.attackStateStep;
    p = clampState (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.attackSmoothing, e.envelopeGain[k]);
}

void GateEngine::attackScooped (GateEngine& e, int32_t k)
{
    float p = e.envelopeState[k] / e.attackStateStep;
    p = clampState (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.attackSmoothing, e.envelopeGain[k]);
}

// The release clamps take the bottom first, so that NaN lands at the closed end.
namespace
{
inline float clampStateDown (float p, float low, float high)
{
    p = p > low ? p : low;
    return p < high ? p : high;
}
} // namespace

void GateEngine::releaseLinear (GateEngine& e, int32_t k)
{
    const float p = clampStateDown (e.envelopeState[k] * e.releaseFloorStep, e.floorGain, 1.0f);
    const float b = e.releaseSmoothing;
    e.envelopeState[k] = p;
    e.envelopeGain[k] = clampState ((1.0f - b) * p + b * e.envelopeGain[k], e.floorGain, 1.0f);
}

void GateEngine::releaseSCurve (GateEngine& e, int32_t k)
{
    float p = e.envelopeState[k];
    p = p > 0.5f ? 1.0f - (1.0f - p) / e.releaseStateStep : e.releaseStateStep * p;
    p = clampStateDown (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.releaseSmoothing, e.envelopeGain[k]);
}

void GateEngine::releaseArched (GateEngine& e, int32_t k)
{
    float p = 1.0f - (1.0f - e.envelopeState[k]) / e.releaseStateStep;
    p = clampStateDown (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.releaseSmoothing, e.envelopeGain[k]);
}

void GateEngine::releaseScooped (GateEngine& e, int32_t k)
{
    float p = e.releaseStateStep * e.envelopeState[k];
    p = clampStateDown (p, e.stateMin, e.stateMax);
    e.envelopeState[k] = p;
    e.envelopeGain[k] = e.smoothGain (e.stateToGain (p), e.releaseSmoothing, e.envelopeGain[k]);
}

// The unity pair leaves p where the chosen curve of that direction would end, so the real curves
// take over from a consistent state when the range drops below 0 dB again.

void GateEngine::attackUnity (GateEngine& e, int32_t k)
{
    e.envelopeState[k] = e.unityOpenState;
    e.envelopeGain[k] = 1.0f;
}

void GateEngine::releaseUnity (GateEngine& e, int32_t k)
{
    e.envelopeState[k] = e.unityClosedState;
    e.envelopeGain[k] = 1.0f;
}

void GateEngine::toLinearState (GateEngine& e, int32_t k)
{
    e.envelopeState[k] = clampState (e.stateToGain (e.envelopeState[k]), e.floorGain, 1.0f);
}

void GateEngine::toDbState (GateEngine& e, int32_t k)
{
    e.envelopeState[k] = clampState (e.gainToState (e.envelopeState[k]), e.stateMin, e.stateMax);
}

void GateEngine::keepState (GateEngine&, int32_t) {}
