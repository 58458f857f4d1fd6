// Gate engine: the beat skip hash, the link setting, the envelopes' restart and the bar position;
// the detector and the state machine run inline in the block loop (GateEngineInline.h).
#include "GateEngine.h"

#include <cmath>

namespace Dsp
{

namespace
{
// A bar this long or longer would let the bar position overflow int32 before it wraps.
constexpr float kLongestBar = 2147483648.0f;
} // namespace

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
        linkApplied = linkChannels; // the block loop's detector variant
        selectOutputMode();
    }
}

void GateEngine::resetEnvelopes()
{
    // Every envelope starts closed, at the closed end of the release curve's domain, so the first
    // curve step and the first opening's conversion read a state of their own domain.
    const float closed = closedState();
    for (Envelope& env : envelopes)
    {
        env = Envelope{};
        env.state = closed;
        env.gain = floorGain;
    }
    wakeEnvelopes();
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

} // namespace Dsp
