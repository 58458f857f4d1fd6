// Gate engine: construction, sample rate, tempo, the full update and the channel counts.
#include "GateEngine.h"

#include "BufferRoutines.h"

#include <bit>
#include <cmath>

namespace Dsp
{

namespace
{
// One float step below 20, 12.5 and 10: the fade falls 60 dB in 50 ms, a smoothed gain covers 60 dB
// of its distance in 80 ms, and the returning fade 80 dB in 100 ms.
constexpr float kFadeOutRate = std::bit_cast<float> (0x419FFFFFu);
constexpr float kGainRate = std::bit_cast<float> (0x4147FFFFu);
constexpr float kFadeInRate = std::bit_cast<float> (0x411FFFFFu);

// The depths those times are measured to: the mute fade and a smoothed gain go 60 dB, where
// each also snaps to its end, and the returning fade 80 dB.
constexpr float kMinus60Db = 0.001f;
constexpr float kMinus80Db = 0.0001f;

int32_t nonNegative (int32_t count)
{
    return count < 0 ? 0 : count;
}

int32_t channelCount (int32_t count)
{
    return count < 0 ? 0 : (count > GateEngine::kMaxChannels ? GateEngine::kMaxChannels : count);
}
} // namespace

GateEngine::GateEngine()
{
    selectTransitionHooks();
    // The filters' memory for every channel count, here, so that a new count only clears it.
    cutFilter.setChannels (kMaxChannels);
    bandSplit.setChannels (kMaxChannels);
}

GateEngine::~GateEngine()
{
    BufferRoutines::free2D (lookaheadRing, ringRows);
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
    prepareRing();
    resizeLookahead();
    updateTimes (true);

    const float r = 1.0f / sampleRate;
    fadeFloor = kMinus60Db;
    fadeOutFactor = std::pow (kMinus60Db, r * kFadeOutRate);
    fadeGain = 1.0f;
    gainSnap = kMinus60Db;
    gainCoef = std::pow (kMinus60Db, r * kGainRate);
    fadeInSnap = kMinus80Db;
    fadeInCoef = std::pow (kMinus80Db, r * kFadeInRate);
}

void GateEngine::setTempo (float bpm)
{
    // A tempo at or below 0 would make every synchronised time infinite or negative.
    if (!std::isfinite (bpm) || !(bpm > 0.0f))
        return;
    tempo = bpm;
    updateTimes (false, true);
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

void GateEngine::reserveInputChannels (int32_t count)
{
    reservedRows = count < 2 ? 2 : channelCount (count);
    prepareRing();
    resizeLookahead();
    updateChannelMaps();
}

void GateEngine::setInputChannels (int32_t count)
{
    inChannels = channelCount (count);
    history.setInputChannels (inChannels);
    updateDetectorChannels();
    resizeLookahead(); // also sets inChannelsApplied, the rows the ring has for them
    updateChannelMaps();
}

void GateEngine::setSideChainChannels (int32_t count)
{
    count = channelCount (count);
    if (count == sideChainChannels)
        return;
    sideChainChannels = count;
    updateDetectorChannels();
    sideChainInUse = sideChainChannels;
}

void GateEngine::setOutputChannels (int32_t count)
{
    // Outputs beyond kMaxChannels are written silent.
    outChannels = nonNegative (count);
    outChannelsApplied = channelCount (count);
    history.setOutputChannels (outChannelsApplied);
    bandSplit.setChannels (kMaxChannels); // same count: clears the memory in place
    updateChannelMaps();
}

void GateEngine::updateDetectorChannels()
{
    detectorChannels = sideChainChannels != 0 ? sideChainChannels : inChannels;
    if (detectorChannels == detectorChannelsApplied)
        return;
    // As a filter made for the new count: cut-offs at their targets, memory from rest.
    cutFilter.selectPath();
    for (float& value : detectorBuffer)
        value = 0.0f;
    setLinkChannels (linkChannels);
    history.setDetectorChannels (detectorChannels);
    detectorChannelsApplied = detectorChannels;
}

void GateEngine::updateChannelMaps()
{
    // Output c follows ring row c mod I and envelope c mod E; computed here so the sample loop has
    // no modulo, and -1 where there is no row or envelope to follow (that output is silent).
    for (int32_t c = 0; c < outChannelsApplied; ++c)
    {
        outputRow[c] = inChannelsApplied > 0 ? c % inChannelsApplied : -1;
        outputEnvelope[c] = envelopeCountApplied > 0 ? c % envelopeCountApplied : -1;
    }
}

} // namespace Dsp
