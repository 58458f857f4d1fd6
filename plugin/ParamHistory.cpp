// Undo and redo store of one parameter set.
#include "ParamHistory.h"

#include "BufferRoutines.h"
#include "SharedValues.h"

#include <cmath>
#include <limits>

ParamHistory::ParamHistory (int32_t snapshotCount_, int32_t valueCount_)
    : snapshotCount (snapshotCount_ > 0 ? snapshotCount_ : 1),
      valueCount (valueCount_ > 0 ? valueCount_ : 0)
{
    snapshots = Dsp::BufferRoutines::alloc2D<float> (snapshotCount, valueCount);
    // A ring that could not be allocated in full turns the history off, never a crash.
    rowsAllocated = snapshots != nullptr;
    for (int32_t r = 0; rowsAllocated && r < snapshotCount; ++r)
        rowsAllocated = snapshots[r] != nullptr;
}

ParamHistory::~ParamHistory()
{
    Dsp::BufferRoutines::free2D (snapshots, snapshotCount);
}

void ParamHistory::setTarget (float* liveValues)
{
    liveSet = liveValues;
    if (usable())
        copyIn (position);
}

namespace
{
// Audio time between regular commits: edits closer together than this undo as one.
constexpr float kCommitSeconds = 3.f;
} // namespace

void ParamHistory::setInterval (float sampleRate)
{
    elapsedSamples = 0;
    float samples = sampleRate * kCommitSeconds + 0.5f;
    if (!(samples > 0.f))
        commitInterval = 0;
    else if (samples >= static_cast<float> (std::numeric_limits<int32_t>::max()))
        commitInterval = std::numeric_limits<int32_t>::max();
    else
        commitInterval = static_cast<int32_t> (samples);
}

void ParamHistory::commit (int32_t sampleCount, bool forced)
{
    // Saturates: a long quiet stretch must not wrap the counter below the interval.
    if (sampleCount > 0)
        elapsedSamples = sampleCount > std::numeric_limits<int32_t>::max() - elapsedSamples
                             ? std::numeric_limits<int32_t>::max()
                             : elapsedSamples + sampleCount;
    if (!usable())
        return;
    if (!forced && elapsedSamples <= commitInterval)
        return;

    const float* current = snapshots[position];
    bool changed = false;
    for (int32_t i = 0; i < valueCount && !changed; ++i)
    {
        float live = SharedValues::load (liveSet + i);
        // A comparison with a not-a-number value counts as equal.
        changed = live != current[i] && !std::isnan (live) && !std::isnan (current[i]);
    }
    if (!changed)
        return;

    position = (position + 1) % snapshotCount;
    if (position == oldest)
        oldest = (oldest + 1) % snapshotCount;
    newest = position;
    copyIn (position);
    elapsedSamples = 0;
}

void ParamHistory::undo()
{
    if (!usable())
        return;
    if (position != oldest)
        position = position == 0 ? snapshotCount - 1 : position - 1;
    copyOut (position);
}

void ParamHistory::redo()
{
    if (!usable())
        return;
    if (position != newest)
        position = (position + 1) % snapshotCount;
    copyOut (position);
}

void ParamHistory::copyIn (int32_t row)
{
    for (int32_t i = 0; i < valueCount; ++i)
        snapshots[row][i] = SharedValues::load (liveSet + i);
}

void ParamHistory::copyOut (int32_t row)
{
    for (int32_t i = 0; i < valueCount; ++i)
        SharedValues::store (liveSet + i, snapshots[row][i]);
}
