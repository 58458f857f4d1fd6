// Scope history and level meters gathered on the audio thread, in the form the meter block carries.
//
// The two rings, the write index and the elapsed-time accumulator are read (and the accumulator
// zeroed) by the UI thread through their addresses. They are plain float / int32 storage, touched
// only through std::atomic_ref by the accessors below, which the reader uses too.
#pragma once

#include "DesignRate.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <emmintrin.h>
#define KLARVINE_PEAKS_SSE 1
#else
#define KLARVINE_PEAKS_SSE 0
#endif

namespace Dsp
{

struct DisplayHistoryProbe; // white-box access for the unit tests

class DisplayHistory
{
public:
    static constexpr int32_t kPoints = 288;
    // The most channels (and envelopes) tracked; the per-channel arrays are members of this size,
    // so no channel count ever allocates. Counts above it are cut to it.
    static constexpr int32_t kMaxChannels = 8;

    DisplayHistory();
    ~DisplayHistory();
    DisplayHistory (const DisplayHistory&) = delete;
    DisplayHistory& operator= (const DisplayHistory&) = delete;

    void setSampleRate (float fs);
    void setSpan (float seconds);
    void setInputChannels (int32_t n);
    void setOutputChannels (int32_t n);
    void setDetectorChannels (int32_t n);
    void setGateChannels (int32_t n);
    void setDuck (bool value) { duck = value; }
    void setForcePush (bool value) { forcePush = value; }

    // Per sample; the indices and buffers follow the channel counts set above. Inline: the engine
    // calls them for every sample.
    void trackInput (const float* const* input, int32_t sampleIndex)
    {
        trackPeaks (inputPeaks, inputChannels, input, sampleIndex, 1);
    }
    void trackGate (const float* gains, int32_t envelope)
    {
        trackGateLevel (gains[envelope], envelope);
    }
    void trackGateLevel (float v, int32_t envelope)
    {
        if ((v > gateLevels[envelope]) != duck)
            gateLevels[envelope] = v;
    }
    // The same for n gains of one envelope in order.
    void trackGateLevels (const float* gains, int32_t envelope, int32_t n)
    {
        float level = gateLevels[envelope];
        for (int32_t i = 0; i < n; ++i)
            if ((gains[i] > level) != duck)
                level = gains[i];
        gateLevels[envelope] = level;
    }
    void trackOutput (const float* const* output, int32_t sampleIndex)
    {
        trackPeaks (outputPeaks, outputChannels, output, sampleIndex, 1);
    }
    // The same for n samples from sampleIndex at once, channel by channel: a peak is the same in
    // whatever order the channels are taken.
    void trackInputs (const float* const* input, int32_t sampleIndex, int32_t n)
    {
        trackPeaks (inputPeaks, inputChannels, input, sampleIndex, n);
    }
    void trackOutputs (const float* const* output, int32_t sampleIndex, int32_t n)
    {
        trackPeaks (outputPeaks, outputChannels, output, sampleIndex, n);
    }
    void collectDetector (const float* values)
    {
        for (int32_t c = 0; c < detectorChannels; ++c)
        {
            const float v = std::fabs (values[c]);
            if (v > detectorPeaks[c])
                detectorPeaks[c] = v;
        }
        pointSamples += 1;
        if (pointSamples < samplesPerPoint)
            return;
        finishPoint();
    }
    // The same for n samples, rows[c][i] the detector sample of channel c at sample i: a point's
    // peaks are the same taken channel by channel over the samples it spans.
    void collectDetectorRows (const float* const* rows, int32_t n)
    {
        for (int32_t i = 0; i < n;)
        {
            const int32_t untilPoint = samplesPerPoint - pointSamples;
            const int32_t m = untilPoint < 1 ? 1 : (untilPoint < n - i ? untilPoint : n - i);
            trackPeaks (detectorPeaks, detectorChannels, rows, i, m);
            pointSamples += m;
            i += m;
            if (pointSamples >= samplesPerPoint)
                finishPoint();
        }
    }
    // Once per block, after its last sample.
    void publish (int32_t n);
    void rescale (float newGain, float oldGain);

    // Published levels, valid once dataReady has been raised; the processor copies them into the
    // meter block.
    float inputMin = 0.0f;
    float inputMax = 0.0f;
    float outputMin = 0.0f;
    float outputMax = 0.0f;
    float gateMin = 0.0f;
    float gateMax = 0.0f;
    // Raised by rescale and by publish; the processor clears them when it takes them up.
    bool historyRescaled = false;
    bool dataReady = false;

    // Addresses for the meter block; valid for the object's whole life, never reallocated.
    float* elapsedTimeAddress() { return &elapsedTime; }
    int32_t* historyWriteIndexAddress() { return &historyWriteIndex; }
    float* historyMinAddress() { return historyMin; }
    float* historyMaxAddress() { return historyMax; }

    // The reader's side of the shared fields (any thread).
    static float readPoint (float* ring, int32_t index)
    {
        return std::atomic_ref<float> (ring[index]).load (std::memory_order_relaxed);
    }
    // Acquire, so the points written before the index moved are seen with it.
    static int32_t readWriteIndex (int32_t* index)
    {
        return std::atomic_ref<int32_t> (*index).load (std::memory_order_acquire);
    }
    // Takes the accumulated seconds and leaves 0 in one step, so no concurrent add is lost.
    static float takeElapsedTime (float* accumulator)
    {
        return std::atomic_ref<float> (*accumulator).exchange (0.0f, std::memory_order_relaxed);
    }

private:
    friend struct DisplayHistoryProbe;

    static void trackPeaks (float* peaks, int32_t channels, const float* const* buffers,
                            int32_t from, int32_t n)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* x = buffers[c] + from;
            float peak = peaks[c];
            int32_t s = 0;
#if KLARVINE_PEAKS_SSE
            // Sixteen running peaks side by side. max (v, peak) keeps peak unless v is greater, as
            // the scalar step does (a NaN never is); over values that are never NaN or -0 the
            // order of the steps does not change the largest, so the lanes give the same bits.
            if (n >= 16)
            {
                const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
                __m128 p[4] = {_mm_set1_ps (peak), _mm_set1_ps (peak), _mm_set1_ps (peak),
                               _mm_set1_ps (peak)};
                for (; s + 16 <= n; s += 16)
                    for (int32_t k = 0; k < 4; ++k)
                        p[k] =
                            _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x + s + 4 * k), magnitude), p[k]);
                alignas (16) float lanes[16];
                for (int32_t k = 0; k < 4; ++k)
                    _mm_store_ps (lanes + 4 * k, p[k]);
                for (const float v : lanes)
                    if (v > peak)
                        peak = v;
            }
#endif
            for (; s < n; ++s)
            {
                const float v = std::fabs (x[s]);
                if (v > peak)
                    peak = v;
            }
            peaks[c] = peak;
        }
    }
    void finishPoint();
    void storePoint (float* ring, int32_t index, float value);
    void addElapsed (float seconds);

    alignas (std::atomic_ref<int32_t>::required_alignment) int32_t historyWriteIndex = 0;
    alignas (std::atomic_ref<float>::required_alignment) float historyMin[kPoints]{};
    alignas (std::atomic_ref<float>::required_alignment) float historyMax[kPoints]{};
    alignas (std::atomic_ref<float>::required_alignment) float elapsedTime = 0.0f;
    int32_t samplesSincePublish = 0;
    int32_t publishInterval = 735; // as for kDesignRate until the first setSampleRate
    float sampleRate = static_cast<float> (kDesignRate);
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t detectorChannels = 0;
    int32_t gateChannels = 0;
    float inputPeaks[kMaxChannels]{};
    float outputPeaks[kMaxChannels]{};
    float span = 10.0f;
    int32_t samplesPerPoint = 1531; // as for kDesignRate and 10 s until the first setSampleRate
    int32_t pointSamples = 0;
    bool forcePush = true;
    bool duck = false;
    float detectorPeaks[kMaxChannels]{};
    float gateLevels[kMaxChannels]{};
};

} // namespace Dsp
