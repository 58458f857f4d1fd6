// Gate engine: detector level, the gate state machine, beat skip, link setting and bar position.
#include "GateEngine.h"

#include <cmath>

namespace
{
constexpr float kLevelFloor = 1e-25f;
// A bar this long or longer would let the bar position overflow int32 before it wraps.
constexpr float kLongestBar = 2147483648.0f;
} // namespace

float GateEngine::filterDetector (const float* const* detectorInput, int32_t channel, int32_t s)
{
    float x = channel < detectorSourceChannels ? detectorInput[channel][s] * triggerGain : 0.0f;
    // One infinite or NaN sample would stay in the filter memory for good.
    if (!std::isfinite (x))
        x = 0.0f;
    const float y = cutFilter.filterSample (x, channel);
    detectorBuffer[channel] = y;
    return std::fabs (y);
}

void GateEngine::detectLinked (GateEngine& e, const float* const* detectorInput, int32_t s)
{
    float level = kLevelFloor;
    for (int32_t c = 0; c < e.detectorChannelsApplied; ++c)
    {
        const float channelLevel = e.filterDetector (detectorInput, c, s);
        if (channelLevel > level)
            level = channelLevel;
    }
    // No envelope exists before the first channel count above 0.
    if (e.envelopeCountApplied > 0)
        e.runStateMachine (0, level);
}

void GateEngine::detectPerChannel (GateEngine& e, const float* const* detectorInput, int32_t s)
{
    // Unlinked, there is one envelope per detector
    // channel; the shared skip counter sees them in order.
    for (int32_t c = 0; c < e.detectorChannelsApplied; ++c)
        e.runStateMachine (c, e.filterDetector (detectorInput, c, s));
}

void GateEngine::runStateMachine (int32_t k, float level)
{
    // Trigger with hold open.
    bool trig = triggered[k];
    if (!trig && level > attackThreshold)
        trig = true;
    if (trig)
    {
        if (level > releaseThreshold)
            holdOpenCount[k] = 0;
        else if (holdOpenCount[k] < holdOpenSamples)
            holdOpenCount[k] += 1;
        else
            trig = false;
    }
    triggered[k] = trig;

    // Delayed attack.
    if (trig)
    {
        if (delayAttCount[k] < delayAttSamples)
        {
            delayAttCount[k] += 1;
            delayAttActive[k] = true;
        }
        else
        {
            delayAttActive[k] = false;
        }
    }
    else
    {
        delayAttCount[k] = 0;
        delayAttActive[k] = false;
    }

    // Forced release, counted on top of the delay. The count is cleared outside a trigger even
    // while force release is off, so a stale count cannot cut a later opening short.
    if (forceRelSamples == delayAttSamples)
    {
        forceRelActive[k] = false;
        if (!trig)
            forceRelCount[k] = 0;
    }
    else if (trig)
    {
        if (forceRelCount[k] < forceRelSamples)
        {
            forceRelCount[k] += 1;
            forceRelActive[k] = false;
        }
        else
        {
            forceRelActive[k] = true;
        }
    }
    else
    {
        forceRelCount[k] = 0;
        forceRelActive[k] = false;
    }

    // Beat skip, decided once per opening; every onset counts, skipped ones too.
    if (trig && !triggeredPrev[k])
    {
        skipActive[k] = skipHash (skipCounter, skipPattern) < skipProbability;
        skipCounter += 1;
    }

    // Hold closed.
    if (!trig && triggeredPrev[k])
        holdClosedActive[k] = true;
    if (holdClosedActive[k])
    {
        if (holdClosedCount[k] < holdClosedSamples)
        {
            holdClosedCount[k] += 1;
        }
        else if (!trig)
        {
            holdClosedActive[k] = false;
            holdClosedCount[k] = 0;
        }
    }

    triggeredPrev[k] = trig;
    const bool wasOpen = gateOpen[k];
    gateOpenPrev[k] = wasOpen;
    bool open =
        trig && !delayAttActive[k] && !forceRelActive[k] && !holdClosedActive[k] && !skipActive[k];
    if (duck)
        open = !open;
    gateOpen[k] = open;

    if (open)
    {
        if (!wasOpen)
            openHook (*this, k);
        activeAttack (*this, k);
    }
    else
    {
        if (wasOpen)
            closeHook (*this, k);
        activeRelease (*this, k);
    }
    history.trackGate (envelopeGain, k);
}

float GateEngine::skipHash (uint32_t counter, int32_t pattern)
{
    constexpr uint64_t kModulus = 4294967295u;
    constexpr uint64_t kMultiplier = 43000000124u;
    const uint64_t d = static_cast<uint32_t> (1024u - counter);
    const uint64_t d2 = d * d;
    const uint64_t v = (d2 * d2) * d2;
    const uint64_t h1 = v % kModulus;
    const uint64_t h2 = (h1 * kMultiplier) % kModulus;
    const uint64_t h3 =
        ((h2 + kMultiplier) * static_cast<uint64_t> (static_cast<int64_t> (pattern))) % kModulus;
    return static_cast<float> (static_cast<double> (h3) * 2.3283064370807974e-10);
}

void GateEngine::setLinkChannels (bool link)
{
    linkChannels = link;
    envelopeCount = link ? 1 : detectorChannels;
    if (envelopeCount != envelopeCountApplied)
    {
        resetEnvelopes();
        history.setGateChannels (envelopeCount);
        envelopeCountApplied = envelopeCount;
        updateChannelMaps();
    }
    if (linkChannels != linkApplied)
    {
        detectorFn = linkChannels ? &detectLinked : &detectPerChannel;
        selectOutputMode();
        linkApplied = linkChannels;
    }
}

void GateEngine::resetEnvelopes()
{
    // Every envelope starts closed, at the closed end of the release curve's domain, so the first
    // curve step and the first opening's conversion read a state of their own domain.
    const float closed = closedState();
    for (int32_t k = 0; k < kMaxChannels; ++k)
    {
        holdOpenCount[k] = 0;
        delayAttCount[k] = 0;
        forceRelCount[k] = 0;
        holdClosedCount[k] = 0;
        gateOpen[k] = false;
        gateOpenPrev[k] = false;
        delayAttActive[k] = false;
        forceRelActive[k] = false;
        triggered[k] = false;
        triggeredPrev[k] = false;
        holdClosedActive[k] = false;
        skipActive[k] = false;
        envelopeState[k] = closed;
        envelopeGain[k] = floorGain;
    }
}

void GateEngine::setBarPosition (int32_t position, int32_t numerator, int32_t denominator)
{
    float barLength = 0.0f;
    if (sampleRate > 0.0f && tempo > 0.0f && numerator > 0 && denominator > 0)
    {
        const float beat = sampleRate * 60.0f / tempo;
        if (beat < kLongestBar)
        {
            const float bar =
                static_cast<float> (static_cast<int32_t> (beat)) *
                (static_cast<float> (numerator) * 4.0f / static_cast<float> (denominator));
            if (std::isfinite (bar) && bar > 0.0f && bar < kLongestBar)
                barLength = bar;
        }
    }

    // Without a valid bar the loop resets the skip counter at every sample. A position before the
    // project start is taken modulo the bar, rounding the bar count down.
    int64_t newPosition = 0;
    if (barLength > 0.0f)
    {
        const float bars = std::floor (static_cast<float> (position) / barLength);
        const int64_t barStart = static_cast<int64_t> (std::floor (bars * barLength + 0.5f));
        // Float rounding of a large position can put the bar start a few samples after it; the
        // small negative position that gives keeps the bar grid, so it is kept.
        newPosition = static_cast<int64_t> (position) - barStart;
        newPosition = newPosition < INT32_MIN ? INT32_MIN
                                              : (newPosition > INT32_MAX ? INT32_MAX : newPosition);
    }
    samplesPerBar = barLength;
    if (newPosition < barPosition)
        skipCounter = 0;
    barPosition = static_cast<int32_t> (newPosition);
}
