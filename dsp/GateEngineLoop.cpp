// Gate engine: the per-sample block loop, the mute fade, the output modes and the lookahead ring.
#include "GateEngine.h"

#include "BufferRoutines.h"
#include "GateEngineInline.h"
#include "ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

namespace
{
constexpr int32_t kChunk = 64;
// A changed delay's first samples ramp up from -60 dB over 50 ms.
constexpr double kRingFadeSeconds = 0.05;
constexpr float kRingFadeFloor = 0.001f;
// What a read of the ring gives while it is due to play silence.
constexpr float kSilence[kChunk] = {};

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
    const double fadeSamples = static_cast<double> (sampleRate) * kRingFadeSeconds;
    const int32_t d = fadeSamples < static_cast<double> (newLength)
                          ? static_cast<int32_t> (fadeSamples)
                          : newLength;
    if (oldLength < 1)
        return;
    const float step = std::pow (kRingFadeFloor, -1.0f / static_cast<float> (d));
    float g = kRingFadeFloor;
    // The kept samples lie in order from ringPosition (kept) up to the one before the write,
    // wrapping at the capacity: a stretch at a time, each sample once through every row. The gain
    // steps are one chain, so the loop runs at its pace.
    float* const* ring = lookaheadRing;
    const int32_t rows = inChannelsApplied;
    int32_t position = ringPosition (kept);
    for (int32_t left = kept; left > 0;)
    {
        const int32_t stretch = std::min (left, ringCapacity - position);
        for (int32_t i = position; i < position + stretch; ++i)
        {
            for (int32_t r = 0; r < rows; ++r)
                ring[r][i] *= g;
            g *= step;
            if (g > 0.999f)
                return;
        }
        left -= stretch;
        position = 0;
    }
}

void GateEngine::reshapeRing (int32_t oldLength, int32_t rows)
{
    // The new delay reads the newest min(old, new) samples of the old one in time order; what it
    // reaches further back plays as silence. Rows added repeat the rows there are (row i takes row
    // i mod the old count). Only the samples read first are touched: no memory is allocated,
    // moved or cleared, so a longer delay costs no more than a shorter one.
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
        // The reads that reach back past the kept samples, and those still due to silence from
        // the change before, play zeros: they are counted, not cleared.
        const int32_t newDelay = newLength - 1;
        int32_t silent = newDelay - kept;
        if (ringSilentReads > 0)
            silent = std::max (silent, newDelay - (oldLength - 1) + ringSilentReads);
        ringSilentReads = std::max (silent, 0);
    }
    inChannelsApplied = rows;
    ringReadIndex = ringPosition (newLength - 1);
    updateChannelMaps();
}

void GateEngine::selectOutputMode()
{
    if (bypass)
        outputMode = OutputMode::kBypass;
    else if (monitorTrigger)
        outputMode = OutputMode::kMonitor;
    else if (suppressClicks)
        outputMode = OutputMode::kBandSplit;
    else
        outputMode = OutputMode::kNormal;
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

    // The meters' peaks are the same taken block by block: the input before any output is written
    // (the buffers may be the same), the output once all of it is.
    history.trackInputs (input, 0, n);
    for (int32_t s = 0; s < n;)
        s = runVariant (detectorInput, input, output, s, n);
    history.trackOutputs (output, 0, n);
    for (int32_t c = outChannelsApplied; c < outChannels; ++c)
        for (int32_t s = 0; s < n; ++s)
            output[c][s] = 0.0f;
    history.publish (n);
}

int32_t GateEngine::runVariant (const float* const* detectorInput, const float* const* input,
                                float* const* output, int32_t s, int32_t n)
{
    switch (outputMode)
    {
    case OutputMode::kNormal:
        return linkApplied
                   ? runSamples<OutputMode::kNormal, true> (detectorInput, input, output, s, n)
                   : runSamples<OutputMode::kNormal, false> (detectorInput, input, output, s, n);
    case OutputMode::kBandSplit:
        return linkApplied
                   ? runSamples<OutputMode::kBandSplit, true> (detectorInput, input, output, s, n)
                   : runSamples<OutputMode::kBandSplit, false> (detectorInput, input, output, s, n);
    case OutputMode::kBypass:
        return linkApplied
                   ? runSamples<OutputMode::kBypass, true> (detectorInput, input, output, s, n)
                   : runSamples<OutputMode::kBypass, false> (detectorInput, input, output, s, n);
    case OutputMode::kMonitor:
        return linkApplied
                   ? runSamples<OutputMode::kMonitor, true> (detectorInput, input, output, s, n)
                   : runSamples<OutputMode::kMonitor, false> (detectorInput, input, output, s, n);
    }
    return n;
}

// The state machines of a chunk, sample by sample: each envelope in turn, then the bar counter.
// One envelope follows the loudest detector channel, or one per channel; gates[e][i] gets envelope
// e's gain. The envelopes, the bar position and the onset count run in copies that nothing else
// can reach, so they stay in registers through the chunk; the display's gate levels follow from
// the gains afterwards (each level sees its envelope's gains in the same order).
template <bool Linked>
[[gnu::flatten]] void GateEngine::runEnvelopes (const float* const* detected, float* const* gates,
                                                int32_t length)
{
    const int32_t detectors = detectorChannelsApplied;
    // No envelope exists before the first channel count above 0.
    const int32_t count = Linked ? (envelopeCountApplied > 0 ? 1 : 0) : detectors;
    Envelope env[Linked ? 1 : kMaxChannels];
    for (int32_t e = 0; e < count; ++e)
        env[e] = envelopes[e];
    int32_t bar = barPosition;
    uint32_t onsets = skipCounter;
    const float barLength = samplesPerBar;
    for (int32_t i = 0; i < length; ++i)
    {
        if constexpr (Linked)
        {
            float level = 1e-25f;
            for (int32_t c = 0; c < detectors; ++c)
            {
                const float channelLevel = std::fabs (detected[c][i]);
                if (channelLevel > level)
                    level = channelLevel;
            }
            if (count > 0)
                runStateMachine (env[0], level, onsets);
            gates[0][i] = count > 0 ? env[0].gain : envelopes[0].gain;
        }
        else
        {
            for (int32_t c = 0; c < detectors; ++c)
            {
                runStateMachine (env[c], std::fabs (detected[c][i]), onsets);
                gates[c][i] = env[c].gain;
            }
        }
        bar += 1;
        if (static_cast<float> (bar) >= barLength)
        {
            onsets = 0;
            bar = static_cast<int32_t> (static_cast<float> (bar) - barLength);
        }
    }
    for (int32_t e = 0; e < count; ++e)
    {
        envelopes[e] = env[e];
        history.trackGateLevels (gates[e], e, length);
    }
    barPosition = bar;
    skipCounter = onsets;
}

// One variant's samples, in chunks of up to kChunk, with the block's running state in locals that
// are written back when the loop leaves. Each chunk runs in passes, each sample by sample in order:
// the mute fade and the output and trigger gain glides, the lookahead write, the detector, the
// state machine of each envelope with the bar counter, the outputs, the display's detector points.
// Every value is computed as it would be sample by sample; only independent work is regrouped, and
// a chunk never lets a write reach a position that a later read of the same chunk needs.
template <GateEngine::OutputMode Mode, bool Linked>
int32_t GateEngine::runSamples (const float* const* detectorInput, const float* const* input,
                                float* const* output, int32_t s, int32_t n)
{
    float fades[kChunk];
    float outGains[kChunk];
    float trigGains[kChunk];
    float detected[kMaxChannels][kChunk];
    float gates[Linked ? 1 : kMaxChannels][kChunk];

    float fade = fadeGain;
    const bool falling = fadeState < 0.0f;
    const float fadeOut = fadeOutFactor;
    const float bottom = fadeFloor;
    const float fadeIn = fadeInCoef;
    const float fadeSnap = fadeInSnap;
    float outGain = outputGain;
    float trigGain = triggerGain;
    const float outTarget = outputGainTarget;
    const float trigTarget = triggerGainTarget;
    const float coef = gainCoef;
    const float snap = gainSnap;
    float* const* ring = lookaheadRing;
    const int32_t rows = inChannelsApplied;
    const int32_t capacity = ringCapacity;
    // A write may not overtake a read of the same chunk: at most capacity - delay samples.
    const int32_t unread = capacity - (ringLength - 1);
    int32_t w = ringWriteIndex;
    int32_t r = ringReadIndex;
    const int32_t outputs = outChannelsApplied;
    const int32_t detectors = detectorChannelsApplied;
    const int32_t sources = detectorSourceChannels;
    float* rowsDetected[kMaxChannels];
    for (int32_t c = 0; c < kMaxChannels; ++c)
        rowsDetected[c] = detected[c];
    float* rowsGates[Linked ? 1 : kMaxChannels];
    for (int32_t e = 0; e < (Linked ? 1 : kMaxChannels); ++e)
        rowsGates[e] = gates[e];

    // A smoothed gain for the chunk's samples, sample by sample towards its target.
    auto glide = [coef, snap] (float& gain, float target, float* gains, int32_t length)
    {
        int32_t i = 0;
        if (gain != target)
        {
            const float pull = (1.0f - coef) * target;
            for (; i < length; ++i)
            {
                gain = coef * gain + pull;
                if (std::fabs (1.0f - gain / target) < snap)
                {
                    gain = target;
                    gains[i++] = gain;
                    break;
                }
                gains[i] = gain;
            }
        }
        for (; i < length; ++i)
            gains[i] = gain;
    };

    auto leave = [&] (int32_t at)
    {
        fadeGain = fade;
        outputGain = outGain;
        triggerGain = trigGain;
        ringWriteIndex = w;
        ringReadIndex = r;
        return at;
    };

    while (s < n)
    {
        int32_t length = std::min (kChunk, n - s);
        if (capacity > 0)
            length = std::min ({length, capacity - w, capacity - r, unread});
        // A chunk reads the ring or, while reads are due to play silence, zeros throughout.
        const bool silentReads = ringSilentReads > 0;
        if (silentReads)
            length = std::min (length, ringSilentReads);
        auto delayedRow = [&] (int32_t row) -> const float*
        { return silentReads ? kSilence : ring[row] + r; };

        // The fade and the glides, each its own chain. A falling fade that reaches its bottom
        // ends the chunk before that sample, which then goes on in the variant that the bottom's
        // change chooses. A rising fade and a glide leave their loop where they snap, so the snap
        // test is a branch beside the chain instead of a step in it.
        bool atBottom = false;
        {
            int32_t i = 0;
            if (falling)
            {
                for (; i < length; ++i)
                {
                    fade *= fadeOut;
                    if (fade < bottom)
                    {
                        atBottom = true;
                        length = i;
                        break;
                    }
                    fades[i] = fade;
                }
            }
            else if (fade != 1.0f)
            {
                const float rise = 1.0f - fadeIn;
                for (; i < length; ++i)
                {
                    fade = fadeIn * fade + rise;
                    if (std::fabs (1.0f - fade) < fadeSnap)
                    {
                        fade = 1.0f;
                        fades[i++] = fade;
                        break;
                    }
                    fades[i] = fade;
                }
            }
            for (; i < length; ++i)
                fades[i] = fade;
        }
        glide (outGain, outTarget, outGains, length);
        glide (trigGain, trigTarget, trigGains, length);

        if (length > 0)
        {
            for (int32_t j = 0; j < rows; ++j)
            {
                const float* from = input[j] + s;
                float* to = ring[j] + w;
                for (int32_t i = 0; i < length; ++i)
                    to[i] = from[i];
            }

            // The detector: each channel times the trigger gain (a non-finite sample would stay
            // in the cut filter's memory for good), through the cut filter, a block as its frames
            // one by one.
            for (int32_t c = 0; c < detectors; ++c)
            {
                const float* x = c < sources ? detectorInput[c] + s : nullptr;
                for (int32_t i = 0; i < length; ++i)
                {
                    float v = x != nullptr ? x[i] * trigGains[i] : 0.0f;
                    detected[c][i] = std::isfinite (v) ? v : 0.0f;
                }
            }
            cutFilter.filterBlock (rowsDetected, detectors, length);

            runEnvelopes<Linked> (rowsDetected, rowsGates, length);

            // The output: bypass plays the delayed input through the fade alone, so that a
            // bypassed track keeps the latency the host compensates; monitor plays the detector
            // signal, undelayed, through the fade; normal and band split play the delayed input
            // through the gate gain, the fade and the output gain. An output without a row or an
            // envelope to follow is silent.
            for (int32_t c = 0; c < outputs; ++c)
            {
                float* out = output[c] + s;
                const int32_t row = outputRow[c];
                const int32_t envelope = Linked ? 0 : outputEnvelope[c];
                const bool silent = row < 0 || outputEnvelope[c] < 0;
                if constexpr (Mode == OutputMode::kNormal)
                {
                    if (silent)
                    {
                        for (int32_t i = 0; i < length; ++i)
                            out[i] = 0.0f;
                        continue;
                    }
                    const float* delayed = delayedRow (row);
                    const float* gate = gates[envelope];
                    for (int32_t i = 0; i < length; ++i)
                        out[i] = (fades[i] * outGains[i]) * (delayed[i] * gate[i]);
                }
                else if constexpr (Mode == OutputMode::kBypass)
                {
                    const float* delayed = c < rows ? delayedRow (c) : nullptr;
                    for (int32_t i = 0; i < length; ++i)
                        out[i] = delayed != nullptr ? delayed[i] * fades[i] : 0.0f;
                }
                else if constexpr (Mode == OutputMode::kMonitor)
                {
                    const float* signal = c < detectors ? detected[c] : nullptr;
                    for (int32_t i = 0; i < length; ++i)
                        out[i] = signal != nullptr ? signal[i] * fades[i] : 0.0f;
                }
            }
            if constexpr (Mode == OutputMode::kBandSplit)
            {
                // Every output follows a row and an envelope, or none does (no input channel or
                // no envelope yet): then all are silent and the bank's memory is left alone.
                if (outputs > 0 && (outputRow[0] < 0 || outputEnvelope[0] < 0))
                {
                    for (int32_t c = 0; c < outputs; ++c)
                        for (int32_t i = 0; i < length; ++i)
                            output[c][s + i] = 0.0f;
                }
                else if (outputs > 0)
                {
                    float banded[kMaxChannels][kChunk];
                    float* bandRows[kMaxChannels];
                    const float* gainRows[kMaxChannels];
                    for (int32_t c = 0; c < outputs; ++c)
                    {
                        // The bank's memory would keep a non-finite sample for good.
                        const float* delayed = delayedRow (outputRow[c]);
                        for (int32_t i = 0; i < length; ++i)
                            banded[c][i] = std::isfinite (delayed[i]) ? delayed[i] : 0.0f;
                        bandRows[c] = banded[c];
                        gainRows[c] = gates[Linked ? 0 : outputEnvelope[c]];
                    }
                    bandSplit.processBlock (bandRows, gainRows, bandRows, outputs, length);
                    for (int32_t c = 0; c < outputs; ++c)
                        for (int32_t i = 0; i < length; ++i)
                            output[c][s + i] = fades[i] * outGains[i] * banded[c][i];
                }
            }

            history.collectDetectorRows (rowsDetected, length);
            for (int32_t c = 0; c < detectors; ++c)
                detectorBuffer[c] = detected[c][length - 1];

            if (silentReads)
                ringSilentReads -= length;
            if (capacity > 0)
            {
                w += length;
                r += length;
                w = w == capacity ? 0 : w;
                r = r == capacity ? 0 : r;
            }
            s += length;
        }

        if (atBottom)
        {
            // The pending mode and lookahead take effect here, rising from the bottom.
            fadeState = 0.0f;
            leave (s);
            selectOutputMode();
            resizeLookahead();
            return s;
        }
    }
    return leave (n);
}

} // namespace Dsp
