// White-box view of a GateEngine for its unit tests: read access to derived values, and the curves
// run one sample at a time on envelope 0.
#pragma once

#include "GateEngine.h"

namespace Dsp
{

// Gives the engine's tests access to its fields, and steps envelope 0 one sample at a time without
// running processBlock.
struct GateEngineProbe
{
    // Held by reference and built as probe{engine}, so the engine must outlive the probe, and
    // every read shows the engine's current value.
    GateEngine& e;

    float sampleRate() const { return e.sampleRate; }
    float tempo() const { return e.tempo; }
    float fadeState() const { return e.fadeState; }
    float fadeGain() const { return e.fadeGain; }
    float fadeFloor() const { return e.fadeFloor; }
    float fadeOutFactor() const { return e.fadeOutFactor; }
    float fadeInCoef() const { return e.fadeInCoef; }
    float gainCoef() const { return e.gainCoef; }
    float stateMin() const { return e.stateMin; }
    float stateMax() const { return e.stateMax; }
    float floorGain() const { return e.floorGain; }

    int32_t ringLength() const { return e.ringLength; }
    bool hasRing() const { return e.lookaheadRing != nullptr; }
    float lookaheadMs() const { return e.lookaheadMs; }
    int32_t inChannelsApplied() const { return e.inChannelsApplied; }
    int32_t detectorChannels() const { return e.detectorChannelsApplied; }
    int32_t envelopeCount() const { return e.envelopeCountApplied; }
    int32_t sideChainInUse() const { return e.sideChainInUse; }

    int32_t holdOpenSamples() const { return e.holdOpenSamples; }
    int32_t holdClosedSamples() const { return e.holdClosedSamples; }
    int32_t delayAttSamples() const { return e.delayAttSamples; }
    int32_t forceRelSamples() const { return e.forceRelSamples; }
    float forceRelTime() const { return e.forceRelTime; }
    float holdOpenMs() const { return e.holdOpenMs; }
    float attackMs() const { return e.attackMs; }
    float attackThreshold() const { return e.attackThreshold; }
    float releaseThreshold() const { return e.releaseThreshold; }
    int32_t attackNote() const { return e.attackNote; }
    int32_t holdClosedNote() const { return e.holdClosedNote; }
    int32_t scrollNote() const { return e.scrollNote; }

    // Envelope 0: its state p and smoothed gain r, and one sample of either direction.
    float& state() { return e.envelopes[0].state; }
    // Both state() and gain() return references, so a test can place envelope 0 at a chosen point
    // of a sweep before stepping it.
    float& gain() { return e.envelopes[0].gain; }
    float gainOf (int32_t k) const { return e.envelopes[k].gain; }
    float stateOf (int32_t k) const { return e.envelopes[k].state; }
    // Each step goes through the engine's current attack or release callable for envelope 0, so it
    // follows whichever shape was last set.
    void attackStep() { e.activeAttack (e, 0); }
    void releaseStep() { e.activeRelease (e, 0); }
    // The open and close hooks are what move the state into the other curve's domain when the
    // attack and release shapes are of different kinds.
    void openHook() { e.openHook (e, 0); }
    void closeHook() { e.closeHook (e, 0); }
    // Tests call this only for non-linear shapes, whose state is in decibels; a linear shape's
    // state is its gain.
    float stateToGain (float p) const { return e.stateToGain (p); }
};

} // namespace Dsp
