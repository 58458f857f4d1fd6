// Display history: geometry, peak tracking, scope points and the periodic publication of levels.
#include "DisplayHistory.h"

#include <cmath>
#include <limits>

namespace Dsp
{

namespace
{
constexpr float kTiny = 1e-25f; // start of a maximum tracker
constexpr float kHuge = 1e25f;  // start of a minimum tracker of magnitudes
constexpr float kQuietPoint = 0.001f;
// The share of the span that one point covers.
constexpr float kPointShare = 1.0f / static_cast<float> (DisplayHistory::kPoints);

// int32 truncation that saturates instead of overflowing; NaN counts as the largest value.
int32_t toCount (float value)
{
    constexpr float kLimit = 2147483648.0f; // 2^31
    if (!(value < kLimit))
        return std::numeric_limits<int32_t>::max();
    if (value < -kLimit)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t> (value);
}

// A new count starts its entries from zero, as a fresh array would.
void resize (float* buffer, int32_t& count, int32_t n)
{
    count = n < 0 ? 0 : (n > DisplayHistory::kMaxChannels ? DisplayHistory::kMaxChannels : n);
    for (int32_t c = 0; c < count; ++c)
        buffer[c] = 0.0f;
}

// Two channels publish as they stand, first and second; any other count as its least and
// greatest value, from the given starts.
void spread (const float* values, int32_t count, float lowStart, float highStart, float& low,
             float& high)
{
    if (count == 2)
    {
        low = values[0];
        high = values[1];
        return;
    }
    low = lowStart;
    high = highStart;
    for (int32_t i = 0; i < count; ++i)
    {
        if (values[i] < low)
            low = values[i];
        if (values[i] > high)
            high = values[i];
    }
}
} // namespace

DisplayHistory::DisplayHistory() = default;

DisplayHistory::~DisplayHistory() = default;

void DisplayHistory::setSampleRate (float fs)
{
    sampleRate = fs;
    samplesPerPoint = toCount (span * kPointShare * fs);
    publishInterval = toCount (fs * (1.0f / 60.0f));
}

void DisplayHistory::setSpan (float seconds)
{
    span = seconds;
    samplesPerPoint = toCount (seconds * kPointShare * sampleRate);
}

void DisplayHistory::setInputChannels (int32_t n)
{
    resize (inputPeaks, inputChannels, n);
}

void DisplayHistory::setOutputChannels (int32_t n)
{
    resize (outputPeaks, outputChannels, n);
}

void DisplayHistory::setDetectorChannels (int32_t n)
{
    resize (detectorPeaks, detectorChannels, n);
}

void DisplayHistory::setGateChannels (int32_t n)
{
    resize (gateLevels, gateChannels, n);
}

void DisplayHistory::finishPoint()
{
    pointSamples = 0;
    float hi = kTiny;
    float lo = 1.0f;
    for (int32_t c = 0; c < detectorChannels; ++c)
    {
        const float p = detectorPeaks[c];
        detectorPeaks[c] = kTiny;
        hi = std::fmax (p, hi);
        lo = std::fmin (p, lo);
    }
    if (!(forcePush || hi > kQuietPoint))
        return;
    // Only this thread writes the index, so a relaxed read of it is current.
    const int32_t index =
        std::atomic_ref<int32_t> (historyWriteIndex).load (std::memory_order_relaxed);
    storePoint (historyMin, index, lo);
    storePoint (historyMax, index, hi);
    const int32_t next = index + 1 == kPoints ? 0 : index + 1;
    std::atomic_ref<int32_t> (historyWriteIndex).store (next, std::memory_order_release);
}

void DisplayHistory::publish (int32_t n)
{
    const int64_t since = static_cast<int64_t> (samplesSincePublish) + n;
    addElapsed (static_cast<float> (n) / sampleRate);
    if (since <= publishInterval)
    {
        samplesSincePublish = static_cast<int32_t> (since);
        return;
    }
    samplesSincePublish = 0;
    dataReady = true;

    spread (inputPeaks, inputChannels, kHuge, 0.0f, inputMin, inputMax);
    spread (outputPeaks, outputChannels, kHuge, 0.0f, outputMin, outputMax);
    spread (gateLevels, gateChannels, 1.0f, kTiny, gateMin, gateMax);

    for (int32_t c = 0; c < inputChannels; ++c)
        inputPeaks[c] = kTiny;
    for (int32_t c = 0; c < outputChannels; ++c)
        outputPeaks[c] = kTiny;
    const float gateStart = duck ? 1.0f : kTiny;
    for (int32_t e = 0; e < gateChannels; ++e)
        gateLevels[e] = gateStart;
}

void DisplayHistory::rescale (float newGain, float oldGain)
{
    const float factor = newGain / oldGain;
    for (int32_t i = 0; i < kPoints; ++i)
    {
        storePoint (historyMin, i, readPoint (historyMin, i) * factor);
        storePoint (historyMax, i, readPoint (historyMax, i) * factor);
    }
    historyRescaled = true;
}

void DisplayHistory::storePoint (float* ring, int32_t index, float value)
{
    std::atomic_ref<float> (ring[index]).store (value, std::memory_order_relaxed);
}

void DisplayHistory::addElapsed (float seconds)
{
    // The reader may swap in 0 at any moment; the loop retries so neither its take nor this add is
    // lost.
    std::atomic_ref<float> accumulator (elapsedTime);
    float expected = accumulator.load (std::memory_order_relaxed);
    while (!accumulator.compare_exchange_weak (expected, expected + seconds,
                                               std::memory_order_relaxed))
    {
    }
}

} // namespace Dsp
