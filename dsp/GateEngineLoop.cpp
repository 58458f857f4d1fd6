// Gate engine: the per-sample block loop, the mute fade, the output modes and the lookahead ring.
#include "GateEngine.h"

#include "BufferRoutines.h"
#include "ScopedFlushDenormals.h"

#include <cmath>

namespace
{
// Ramps the samples that are read first after a reshaping up from -60 dB over 50 ms (at most the
// new length), so a longer or shorter delay does not start with a step.
void fadeInRing (float rate, int32_t start, float** ring, int32_t rows, int32_t newLength,
                 int32_t oldLength)
{
    const double fadeSamples = static_cast<double> (rate) * 0.05;
    const int32_t d = fadeSamples < static_cast<double> (newLength)
                          ? static_cast<int32_t> (fadeSamples)
                          : newLength;
    if (newLength < oldLength)
        start += oldLength - newLength; // the oldest samples are dropped
    if (oldLength < 1 || ring == nullptr)
        return;
    start %= oldLength;
    const float step = std::pow (0.001f, -1.0f / static_cast<float> (d));
    float g = 0.001f;
    int32_t position = start;
    for (int32_t count = 0; count < oldLength; ++count)
    {
        for (int32_t r = 0; r < rows; ++r)
            ring[r][position] *= g;
        g *= step;
        if (g > 0.999f)
            break;
        position = position + 1 == oldLength ? 0 : position + 1;
    }
}

// The newest min(L, L') samples in time order, ending at the last position; rows beyond the
// source's repeat them (row i takes source row i mod R).
void copyRing (int32_t w, float** destination, int32_t newRows, int32_t newLength, float** source,
               int32_t rows, int32_t length)
{
    if (rows <= 0 || length <= 0 || newRows <= 0 || source == nullptr || destination == nullptr)
        return;
    const int32_t a = w < newLength ? w : newLength;
    const int32_t b = length - w < newLength - a ? length - w : newLength - a;
    for (int32_t i = 0; i < newRows; ++i)
    {
        const float* from = source[i % rows];
        float* to = destination[i];
        for (int32_t j = 0; j < a; ++j)
            to[newLength - a + j] = from[w - a + j];
        for (int32_t j = 0; j < b; ++j)
            to[newLength - a - b + j] = from[length - b + j];
    }
}

bool allRowsPresent (float** ring, int32_t rows)
{
    if (ring == nullptr)
        return false;
    for (int32_t r = 0; r < rows; ++r)
        if (ring[r] == nullptr)
            return false;
    return true;
}

// Returns false, leaving the old ring in place, when the new one cannot be allocated.
bool resizeRing (int32_t& w, float**& ring, int32_t newRows, int32_t newLength, int32_t rows,
                 int32_t length)
{
    if (newLength == length && newRows == rows)
        return true;
    float** fresh = BufferRoutines::alloc2D<float> (newRows, newLength);
    if (!allRowsPresent (fresh, newRows))
    {
        BufferRoutines::free2D (fresh, newRows);
        return false;
    }
    copyRing (w, fresh, newRows, newLength, ring, rows, length);
    BufferRoutines::free2D (ring, rows);
    ring = fresh;
    w = 0;
    return true;
}

// int(x) + 1 for the ring length, saturated so that the + 1 cannot overflow.
int32_t toRingLength (float x)
{
    if (!(x > 0.0f))
        return 1;
    return x < 2147483520.0f ? static_cast<int32_t> (x) + 1 : 2147483520;
}
} // namespace

void GateEngine::resizeLookahead()
{
    const int32_t oldLength = ringLength;
    ringLength = toRingLength (sampleRate * lookaheadMs * 0.001f + 0.5f);
    if (ringLength == oldLength && inChannels == inChannelsApplied)
        return;
    fadeInRing (sampleRate, ringWriteIndex, lookaheadRing, inChannelsApplied, ringLength,
                oldLength);
    if (resizeRing (ringWriteIndex, lookaheadRing, inChannels, ringLength, inChannelsApplied,
                    oldLength))
        return;
    // Out of memory for this delay: run without one
    // rather than write past a ring that was not made.
    ringLength = 1;
    if (!resizeRing (ringWriteIndex, lookaheadRing, inChannels, ringLength, inChannelsApplied,
                     oldLength))
        ringLength = oldLength;
}

void GateEngine::selectOutputMode()
{
    if (bypass)
        outputFn = &outputBypass;
    else if (monitorTrigger)
        outputFn = &outputMonitor;
    else if (suppressClicks)
        outputFn = &outputBandSplit;
    else
        outputFn = &outputNormal;
}

void GateEngine::writeSilence (float* const* output, int32_t n) const
{
    for (int32_t c = 0; c < outChannelsApplied; ++c)
        for (int32_t s = 0; s < n; ++s)
            output[c][s] = 0.0f;
}

void GateEngine::processBlock (const float* const* sideChain, const float* const* input,
                               float* const* output, int32_t n)
{
    if (output == nullptr || n <= 0)
        return;
    ScopedFlushDenormals flushDenormals;
    // Nothing is set up before the first sample rate; an
    // input that has channels but no buffers is absent.
    if (!(sampleRate > 0.0f) || (input == nullptr && inChannelsApplied > 0))
    {
        writeSilence (output, n);
        return;
    }

    const float* const* detectorInput = input;
    detectorSourceChannels = inChannelsApplied;
    if (sideChainInUse != 0 && sideChain != nullptr)
    {
        detectorInput = sideChain;
        detectorSourceChannels = sideChainInUse;
    }

    for (int32_t s = 0; s < n; ++s)
    {
        // Mute fade: falling, with the pending mode and
        // lookahead applied at the bottom; then rising.
        if (fadeState < 0.0f)
        {
            fadeGain = fadeGain * fadeOutFactor;
            if (fadeGain < fadeFloor)
            {
                fadeState = 0.0f;
                selectOutputMode();
                resizeLookahead();
            }
        }
        if (fadeState == 0.0f && fadeGain != 1.0f)
        {
            fadeGain = fadeInCoef * fadeGain + (1.0f - fadeInCoef);
            if (std::fabs (1.0f - fadeGain) < fadeInSnap)
                fadeGain = 1.0f;
        }

        if (outputGain != outputGainTarget)
        {
            outputGain = gainCoef * outputGain + (1.0f - gainCoef) * outputGainTarget;
            if (std::fabs (1.0f - outputGain / outputGainTarget) < gainSnap)
                outputGain = outputGainTarget;
        }
        if (triggerGain != triggerGainTarget)
        {
            triggerGain = gainCoef * triggerGain + (1.0f - gainCoef) * triggerGainTarget;
            if (std::fabs (1.0f - triggerGain / triggerGainTarget) < gainSnap)
                triggerGain = triggerGainTarget;
        }

        history.trackInput (input, s);

        for (int32_t j = 0; j < inChannelsApplied; ++j)
            lookaheadRing[j][ringWriteIndex] = input[j][s];
        ringWriteIndex += 1;
        if (ringWriteIndex >= ringLength)
            ringWriteIndex = 0;

        detectorFn (*this, detectorInput, s);
        outputFn (*this, input, output, s);

        barPosition += 1;
        if (static_cast<float> (barPosition) >= samplesPerBar)
        {
            skipCounter = 0;
            barPosition = static_cast<int32_t> (static_cast<float> (barPosition) - samplesPerBar);
        }

        history.trackOutput (output, s);
        history.collectDetector (detectorBuffer);
    }
    history.publish (n);
}

// Output functions: bypass and monitor are undelayed and take only the fade; normal and band split
// play the delayed input through the gate gain, the fade and the output gain.

void GateEngine::outputBypass (GateEngine& e, const float* const* input, float* const* output,
                               int32_t s)
{
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
        output[c][s] = c < e.inChannelsApplied ? input[c][s] * e.fadeGain : 0.0f;
}

void GateEngine::outputMonitor (GateEngine& e, const float* const*, float* const* output, int32_t s)
{
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
        output[c][s] = c < e.detectorChannelsApplied ? e.detectorBuffer[c] * e.fadeGain : 0.0f;
}

void GateEngine::outputBandSplit (GateEngine& e, const float* const*, float* const* output,
                                  int32_t s)
{
    const int32_t w = e.ringWriteIndex;
    // Lane values of one pair of outputs; an output without a row or an envelope is silent and
    // leaves its filter memory alone.
    float x[2] = {0.0f, 0.0f};
    float gain[2] = {0.0f, 0.0f};
    float y[2] = {0.0f, 0.0f};
    bool live[2] = {false, false};
    for (int32_t first = 0; first < e.outChannelsApplied; first += 2)
    {
        const int32_t lanes = e.outChannelsApplied - first < 2 ? 1 : 2;
        for (int32_t lane = 0; lane < lanes; ++lane)
        {
            const int32_t row = e.outputRow[first + lane];
            const int32_t envelope = e.outputEnvelope[first + lane];
            live[lane] = row >= 0 && envelope >= 0;
            if (!live[lane])
                continue;
            x[lane] = e.lookaheadRing[row][w];
            // The bank's memory would keep a non-finite sample for good.
            if (!std::isfinite (x[lane]))
                x[lane] = 0.0f;
            gain[lane] = e.envelopeGain[envelope];
        }
        if (lanes == 2 && live[0] && live[1])
        {
            e.bandSplit.processPair (first, x, gain, y);
        }
        else
        {
            for (int32_t lane = 0; lane < lanes; ++lane)
                if (live[lane])
                    e.bandSplit.processSample (x[lane], first + lane, gain[lane], &y[lane]);
        }
        for (int32_t lane = 0; lane < lanes; ++lane)
            output[first + lane][s] = live[lane] ? e.fadeGain * e.outputGain * y[lane] : 0.0f;
    }
}

void GateEngine::outputNormal (GateEngine& e, const float* const*, float* const* output, int32_t s)
{
    const int32_t w = e.ringWriteIndex;
    const float gain = e.fadeGain * e.outputGain;
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
    {
        const int32_t row = e.outputRow[c];
        const int32_t envelope = e.outputEnvelope[c];
        output[c][s] = row < 0 || envelope < 0
                           ? 0.0f
                           : gain * (e.lookaheadRing[row][w] * e.envelopeGain[envelope]);
    }
}
