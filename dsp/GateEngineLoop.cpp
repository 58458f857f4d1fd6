// Gate engine: the per-sample block loop, the mute fade, the output modes and the lookahead ring.
#include "GateEngine.h"

#include "BufferRoutines.h"
#include "ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace
{
// int(x) + 1 for the ring length, saturated so that the + 1 cannot overflow.
int32_t toRingLength (float x)
{
    if (!(x > 0.0f))
        return 1;
    return x < 2147483520.0f ? static_cast<int32_t> (x) + 1 : 2147483520;
}
} // namespace

int32_t GateEngine::ringLengthFor (float ms) const
{
    return toRingLength (sampleRate * ms * 0.001f + 0.5f);
}

int32_t GateEngine::ringPosition (int32_t back) const
{
    const int32_t p = ringWriteIndex - back;
    return p < 0 ? p + ringCapacity : p;
}

bool GateEngine::allocateRing (int32_t rows, int32_t capacity)
{
    // Zero-filled here, off the audio thread, so every page is in place before the first block.
    float** fresh = BufferRoutines::alloc2D<float> (rows, capacity);
    bool complete = fresh != nullptr;
    for (int32_t r = 0; complete && r < rows; ++r)
        complete = fresh[r] != nullptr;
    if (!complete)
    {
        BufferRoutines::free2D (fresh, rows);
        return false;
    }
    // The newest samples move over, the newest last, so the delay in use plays on.
    const int32_t keep = std::min ({ringLength, ringCapacity, capacity});
    const int32_t keepRows = std::min ({inChannelsApplied, ringRows, rows});
    for (int32_t r = 0; r < keepRows; ++r)
        for (int32_t back = 1; back <= keep; ++back)
            fresh[r][capacity - back] = lookaheadRing[r][ringPosition (back)];
    BufferRoutines::free2D (lookaheadRing, ringRows);
    lookaheadRing = fresh;
    ringRows = rows;
    ringCapacity = capacity;
    ringWriteIndex = 0;
    inChannelsApplied = std::min (inChannelsApplied, rows);
    return true;
}

void GateEngine::prepareRing()
{
    // Memory for the longest delay a setting or a tempo can ask for at this rate, so a new
    // lookahead never needs more.
    if (!(sampleRate > 0.0f))
        return;
    const int32_t capacity = ringLengthFor (kMaxLookaheadMs);
    if (capacity == ringCapacity && reservedRows == ringRows)
        return;
    if (!allocateRing (reservedRows, capacity))
    {
        // Short of memory: the Lookahead Time range at least, else what there is; the delay is cut
        // to the capacity (and so is the latency reported).
        const int32_t fallback = ringLengthFor (kLookaheadTimeRangeMs);
        if (fallback > ringCapacity || reservedRows > ringRows)
            allocateRing (reservedRows, fallback);
    }
    ringLength = std::min (ringLength, std::max (ringCapacity, 1));
    ringReadIndex = ringPosition (ringLength - 1);
}

void GateEngine::resizeLookahead()
{
    const int32_t oldLength = ringLength;
    ringLength = std::min (ringLengthFor (lookaheadMs), std::max (ringCapacity, 1));
    const int32_t rows = std::min (inChannels, ringRows);
    if (ringLength == oldLength && rows == inChannelsApplied)
        return;
    reshapeRing (oldLength, rows);
}

void GateEngine::fadeInRing (int32_t kept, int32_t oldLength, int32_t newLength)
{
    // Ramps the samples that are read first after a change up from -60 dB over 50 ms (at most the
    // new length), oldest first, so a longer or shorter delay does not start with a step.
    const double fadeSamples = static_cast<double> (sampleRate) * 0.05;
    const int32_t d = fadeSamples < static_cast<double> (newLength)
                          ? static_cast<int32_t> (fadeSamples)
                          : newLength;
    if (oldLength < 1)
        return;
    const float step = std::pow (0.001f, -1.0f / static_cast<float> (d));
    float g = 0.001f;
    for (int32_t back = kept; back >= 1; --back)
    {
        const int32_t position = ringPosition (back);
        for (int32_t r = 0; r < inChannelsApplied; ++r)
            lookaheadRing[r][position] *= g;
        g *= step;
        if (g > 0.999f)
            break;
    }
}

void GateEngine::reshapeRing (int32_t oldLength, int32_t rows)
{
    // The new delay reads the newest min(old, new) samples of the old one in time order; what it
    // reaches further back plays as silence. Rows added repeat the rows there are (row i takes row
    // i mod the old count). Only those samples are touched: no memory is allocated or moved.
    const int32_t newLength = ringLength;
    if (lookaheadRing != nullptr)
    {
        const int32_t kept = std::min (oldLength, newLength);
        fadeInRing (kept, oldLength, newLength);
        const int32_t oldRows = inChannelsApplied;
        for (int32_t r = oldRows; r < rows; ++r)
            for (int32_t back = 1; back <= kept; ++back)
            {
                const int32_t position = ringPosition (back);
                lookaheadRing[r][position] =
                    oldRows > 0 ? lookaheadRing[r % oldRows][position] : 0.0f;
            }
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t back = oldLength + 1; back < newLength; ++back)
                lookaheadRing[r][ringPosition (back)] = 0.0f;
    }
    inChannelsApplied = rows;
    ringReadIndex = ringPosition (newLength - 1);
    updateChannelMaps();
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
    for (int32_t c = 0; c < outChannels; ++c)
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
    if (!(sampleRate > 0.0f) || (input == nullptr && inChannels > 0))
    {
        writeSilence (output, n);
        return;
    }

    countTempoHold (n);
    const float* const* detectorInput = input;
    detectorSourceChannels = inChannels;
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

        detectorFn (*this, detectorInput, s);
        outputFn (*this, input, output, s);
        if (ringCapacity > 0)
        {
            ringWriteIndex = ringWriteIndex + 1 == ringCapacity ? 0 : ringWriteIndex + 1;
            ringReadIndex = ringReadIndex + 1 == ringCapacity ? 0 : ringReadIndex + 1;
        }

        barPosition += 1;
        if (static_cast<float> (barPosition) >= samplesPerBar)
        {
            skipCounter = 0;
            barPosition = static_cast<int32_t> (static_cast<float> (barPosition) - samplesPerBar);
        }

        history.trackOutput (output, s);
        history.collectDetector (detectorBuffer);
    }
    for (int32_t c = outChannelsApplied; c < outChannels; ++c)
        for (int32_t s = 0; s < n; ++s)
            output[c][s] = 0.0f;
    history.publish (n);
}

// Output functions: bypass plays the delayed input through the fade alone, so that a bypassed track
// keeps the latency the host compensates; monitor plays the detector signal, undelayed, through the
// fade; normal and band split play the delayed input through the gate gain, the fade and the output
// gain.

void GateEngine::outputBypass (GateEngine& e, const float* const*, float* const* output, int32_t s)
{
    const int32_t r = e.ringReadIndex;
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
        output[c][s] = c < e.inChannelsApplied ? e.lookaheadRing[c][r] * e.fadeGain : 0.0f;
}

void GateEngine::outputMonitor (GateEngine& e, const float* const*, float* const* output, int32_t s)
{
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
        output[c][s] = c < e.detectorChannelsApplied ? e.detectorBuffer[c] * e.fadeGain : 0.0f;
}

void GateEngine::outputBandSplit (GateEngine& e, const float* const*, float* const* output,
                                  int32_t s)
{
    const int32_t w = e.ringReadIndex;
    for (int32_t c = 0; c < e.outChannelsApplied; ++c)
    {
        const int32_t row = e.outputRow[c];
        const int32_t envelope = e.outputEnvelope[c];
        if (row < 0 || envelope < 0)
        {
            output[c][s] = 0.0f;
            continue;
        }
        float x = e.lookaheadRing[row][w];
        // The bank's memory would keep a non-finite sample for good.
        if (!std::isfinite (x))
            x = 0.0f;
        float y = 0.0f;
        e.bandSplit.processSample (x, c, e.envelopeGain[envelope], &y);
        output[c][s] = e.fadeGain * e.outputGain * y;
    }
}

void GateEngine::outputNormal (GateEngine& e, const float* const*, float* const* output, int32_t s)
{
    const int32_t w = e.ringReadIndex;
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
