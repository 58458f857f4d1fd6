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
#include "GateEngineInline.h"

#include <cmath>

namespace Dsp
{

namespace
{
// The float just below 1000: a time in ms over it, times the rate, is the time in samples.
constexpr float kMsPerSecondBelow = 999.99994f;
// The gain's smoothing settles eight times as fast as its curve moves.
constexpr float kSmoothingSpeed = 8.0f;
} // namespace

float GateEngine::gainToState (float g) const
{
    return (20.0f * std::log10 (g) - dbOffset) / dbScale;
}

using GateEngineClamps::clampState;

float GateEngine::closedState() const
{
    return releaseCurve == releaseLinear ? floorGain : stateMin;
}

void GateEngine::convertStates (bool open, bool toLinear)
{
    // The envelopes whose running curve changed domain: p turns into the same gain in the other
    // domain (at a 0 dB range, where every state is unity, the matching end of the new domain).
    for (int32_t k = 0; k < envelopeCountApplied; ++k)
    {
        if (envelopes[k].gateOpen != open)
            continue;
        float& p = envelopes[k].state;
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
    const bool wasLinear = attackCurve == attackLinear;
    switch (shape)
    {
    case 0:
        attackCurve = attackLinear;
        break;
    case 1:
        attackCurve = attackSCurve;
        break;
    case 2:
        attackCurve = attackArched;
        break;
    case 3:
        attackCurve = attackScooped;
        break;
    default:
        break; // an unknown shape keeps the curve
    }
    const bool linear = attackCurve == attackLinear;
    if (linear != wasLinear)
        convertStates (true, linear);
    selectTransitionHooks();
}

void GateEngine::setReleaseShape (int32_t shape)
{
    const bool wasLinear = releaseCurve == releaseLinear;
    switch (shape)
    {
    case 0:
        releaseCurve = releaseLinear;
        break;
    case 1:
        releaseCurve = releaseSCurve;
        break;
    case 2:
        releaseCurve = releaseArched;
        break;
    case 3:
        releaseCurve = releaseScooped;
        break;
    default:
        break;
    }
    const bool linear = releaseCurve == releaseLinear;
    if (linear != wasLinear)
        convertStates (false, linear);
    selectTransitionHooks();
}

void GateEngine::selectTransitionHooks()
{
    const bool attackIsLinear = attackCurve == attackLinear;
    const bool releaseIsLinear = releaseCurve == releaseLinear;
    unityOpenState = attackIsLinear ? 1.0f : stateMax;
    unityClosedState = releaseIsLinear ? 1.0f : stateMin;

    // At a range of 0 dB the curves' smoothing freezes at 1 and toDbState divides by a zero scale;
    // the gate is transparent there, so a unity pair runs instead and needs no domain change.
    wakeEnvelopes();
    if (floorGain >= 1.0f)
    {
        activeAttack = attackUnity;
        activeRelease = releaseUnity;
        openHook = keepState;
        closeHook = keepState;
    }
    else
    {
        activeAttack = attackCurve;
        activeRelease = releaseCurve;
        if (attackIsLinear == releaseIsLinear)
        {
            openHook = keepState;
            closeHook = keepState;
        }
        else if (attackIsLinear)
        {
            openHook = toLinearState;
            closeHook = toDbState;
        }
        else
        {
            openHook = toDbState;
            closeHook = toLinearState;
        }
    }
    // The same choices as the block loop reads them.
    auto kindOf = [] (EnvelopeFn curve)
    {
        if (curve == attackLinear || curve == releaseLinear)
            return CurveKind::kLinear;
        if (curve == attackSCurve || curve == releaseSCurve)
            return CurveKind::kSCurve;
        if (curve == attackArched || curve == releaseArched)
            return CurveKind::kArched;
        if (curve == attackScooped || curve == releaseScooped)
            return CurveKind::kScooped;
        return CurveKind::kUnity;
    };
    auto hookOf = [] (EnvelopeFn hook)
    {
        if (hook == toLinearState)
            return HookKind::kToLinear;
        return hook == toDbState ? HookKind::kToDb : HookKind::kKeep;
    };
    attackKind = kindOf (activeAttack);
    releaseKind = kindOf (activeRelease);
    openHookKind = hookOf (openHook);
    closeHookKind = hookOf (closeHook);
}

void GateEngine::wakeEnvelopes()
{
    for (Envelope& env : envelopes)
    {
        env.restState = kNoState;
        env.cacheState = kNoState;
    }
}

void GateEngine::updateAttack (bool force)
{
    const float ms = attackSync ? noteValueBeats (attackNote, tempo) : attackTime;
    if (ms == attackMs && !force)
        return;
    attackMs = ms;
    wakeEnvelopes();
    // 1 / (attack time in samples).
    const float power = kMsPerSecondBelow / (ms * sampleRate);
    attackStateStep = std::pow (stateMin / stateMax, power);
    attackFloorStep = std::pow (floorGain, power);
    attackSmoothing = std::pow (floorGain, power * kSmoothingSpeed);
}

void GateEngine::updateRelease (bool force)
{
    const float ms = releaseSync ? noteValueBeats (releaseNote, tempo) : releaseTime;
    if (ms == releaseMs && !force)
        return;
    releaseMs = ms;
    wakeEnvelopes();
    const float power = kMsPerSecondBelow / (ms * sampleRate);
    releaseStateStep = std::pow (stateMin / stateMax, power);
    releaseFloorStep = std::pow (floorGain, power);
    releaseSmoothing = std::pow (floorGain, power * kSmoothingSpeed);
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

// The curve functions the setters select; their steps are those the block loop inlines.

template <GateEngine::CurveKind Kind> void GateEngine::attackWith (GateEngine& e, int32_t k)
{
    e.attackStep<Kind> (e.envelopes[k]);
}

template <GateEngine::CurveKind Kind> void GateEngine::releaseWith (GateEngine& e, int32_t k)
{
    e.releaseStep<Kind> (e.envelopes[k]);
}

// Keeping the state is the conversion that changes nothing.
template <GateEngine::HookKind Hook> void GateEngine::convertWith (GateEngine& e, int32_t k)
{
    e.convertState (e.envelopes[k], Hook);
}

template void GateEngine::attackWith<GateEngine::CurveKind::kLinear> (GateEngine&, int32_t);
template void GateEngine::attackWith<GateEngine::CurveKind::kSCurve> (GateEngine&, int32_t);
template void GateEngine::attackWith<GateEngine::CurveKind::kArched> (GateEngine&, int32_t);
template void GateEngine::attackWith<GateEngine::CurveKind::kScooped> (GateEngine&, int32_t);
template void GateEngine::attackWith<GateEngine::CurveKind::kUnity> (GateEngine&, int32_t);
template void GateEngine::releaseWith<GateEngine::CurveKind::kLinear> (GateEngine&, int32_t);
template void GateEngine::releaseWith<GateEngine::CurveKind::kSCurve> (GateEngine&, int32_t);
template void GateEngine::releaseWith<GateEngine::CurveKind::kArched> (GateEngine&, int32_t);
template void GateEngine::releaseWith<GateEngine::CurveKind::kScooped> (GateEngine&, int32_t);
template void GateEngine::releaseWith<GateEngine::CurveKind::kUnity> (GateEngine&, int32_t);
template void GateEngine::convertWith<GateEngine::HookKind::kToLinear> (GateEngine&, int32_t);
template void GateEngine::convertWith<GateEngine::HookKind::kToDb> (GateEngine&, int32_t);
template void GateEngine::convertWith<GateEngine::HookKind::kKeep> (GateEngine&, int32_t);

} // namespace Dsp
