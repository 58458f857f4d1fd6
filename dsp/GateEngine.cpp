// Gate engine: construction, sample rate, tempo, the full update and the channel counts.
#include "GateEngine.h"

#include "BufferRoutines.h"

#include <bit>
#include <cmath>

namespace
{
// One float step below 20, 12.5 and 10: the fade falls 60 dB in 50 ms, a smoothed gain covers 60 dB
// of its distance in 80 ms, and the returning fade 80 dB in 100 ms.
constexpr float kFadeOutRate = std::bit_cast<float> (0x419FFFFFu);
constexpr float kGainRate = std::bit_cast<float> (0x4147FFFFu);
constexpr float kFadeInRate = std::bit_cast<float> (0x411FFFFFu);

int32_t nonNegative (int32_t count)
{
    return count < 0 ? 0 : count;
}
} // namespace

GateEngine::GateEngine()
{
    selectTransitionHooks();
}

GateEngine::~GateEngine()
{
    freeEnvelopeArrays();
    BufferRoutines::free2D (lookaheadRing, inChannelsApplied);
    BufferRoutines::freeAndClear (detectorBuffer);
    BufferRoutines::freeAndClear (outputRow);
    BufferRoutines::freeAndClear (outputEnvelope);
}

void GateEngine::freeEnvelopeArrays()
{
    BufferRoutines::freeAndClear (envelopeState);
    BufferRoutines::freeAndClear (envelopeGain);
    BufferRoutines::freeAndClear (holdOpenCount);
    BufferRoutines::freeAndClear (delayAttCount);
    BufferRoutines::freeAndClear (forceRelCount);
    BufferRoutines::freeAndClear (holdClosedCount);
    BufferRoutines::freeAndClear (gateOpen);
    BufferRoutines::freeAndClear (gateOpenPrev);
    BufferRoutines::freeAndClear (delayAttActive);
    BufferRoutines::freeAndClear (forceRelActive);
    BufferRoutines::freeAndClear (triggered);
    BufferRoutines::freeAndClear (holdClosedActive);
    BufferRoutines::freeAndClear (skipActive);
    BufferRoutines::freeAndClear (triggeredPrev);
}

void GateEngine::setSampleRate (float rate)
{
    // Every sample count and coefficient divides by the rate or scales with it.
    if (!std::isfinite (rate) || !(rate > 0.0f))
        return;
    sampleRate = rate;
    cutFilter.setSampleRate (static_cast<double> (rate));
    bandSplit.setSampleRate (static_cast<double> (rate));
    history.setSampleRate (rate);
    resizeLookahead();
    updateTimes (true);

    const float r = 1.0f / sampleRate;
    fadeFloor = 0.001f;
    fadeOutFactor = std::pow (0.001f, r * kFadeOutRate);
    fadeGain = 1.0f;
    gainSnap = 0.001f;
    gainCoef = std::pow (0.001f, r * kGainRate);
    fadeInSnap = 0.0001f;
    fadeInCoef = std::pow (0.0001f, r * kFadeInRate);
}

void GateEngine::setTempo (float bpm)
{
    // A tempo at or below 0 would make every synchronised time infinite or negative.
    if (!std::isfinite (bpm) || !(bpm > 0.0f))
        return;
    tempo = bpm;
    updateTimes (false);
}

void GateEngine::updateAll()
{
    selectOutputMode();
    cutFilter.selectPath();
    resizeLookahead();
    updateTimes (true);
    outputGain = outputGainTarget;
    triggerGain = triggerGainTarget;
    // A freshly initialised or loaded engine starts without a pending fade.
    fadeState = 0.0f;
}

void GateEngine::setDisplayActive (bool active)
{
    history.setForcePush (active);
}

void GateEngine::setInputChannels (int32_t count)
{
    inChannels = nonNegative (count);
    history.setInputChannels (inChannels);
    updateDetectorChannels();
    resizeLookahead();
    inChannelsApplied = inChannels;
    updateChannelMaps();
}

void GateEngine::setSideChainChannels (int32_t count)
{
    count = nonNegative (count);
    if (count == sideChainChannels)
        return;
    sideChainChannels = count;
    updateDetectorChannels();
    sideChainInUse = sideChainChannels;
}

void GateEngine::setOutputChannels (int32_t count)
{
    outChannels = nonNegative (count);
    history.setOutputChannels (outChannels);
    bandSplit.setChannels (outChannels);
    outChannelsApplied = outChannels;
    updateChannelMaps();
}

void GateEngine::updateDetectorChannels()
{
    detectorChannels = sideChainChannels != 0 ? sideChainChannels : inChannels;
    if (detectorChannels == detectorChannelsApplied)
        return;
    cutFilter.setChannels (detectorChannels);
    BufferRoutines::reallocZeroed (detectorBuffer, detectorChannels);
    setLinkChannels (linkChannels);
    history.setDetectorChannels (detectorChannels);
    detectorChannelsApplied = detectorChannels;
}

void GateEngine::updateChannelMaps()
{
    // Output c follows ring row c mod I and envelope c mod E; computed here so the sample loop has
    // no modulo, and -1 where there is no row or envelope to follow (that output is silent).
    if (outputRow == nullptr || outputEnvelope == nullptr || mappedOutputs != outChannelsApplied)
    {
        BufferRoutines::reallocZeroed (outputRow, outChannelsApplied);
        BufferRoutines::reallocZeroed (outputEnvelope, outChannelsApplied);
        mappedOutputs = outputRow != nullptr && outputEnvelope != nullptr ? outChannelsApplied : 0;
    }
    for (int32_t c = 0; c < mappedOutputs; ++c)
    {
        outputRow[c] = inChannelsApplied > 0 ? c % inChannelsApplied : -1;
        outputEnvelope[c] = envelopeCountApplied > 0 ? c % envelopeCountApplied : -1;
    }
}
