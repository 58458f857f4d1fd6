// Undo and redo store of one parameter set: a ring of snapshots of a live array owned by
// someone else, recorded when the values changed and enough audio time has passed.
#pragma once

#include <cstdint>

class ParamHistory
{
public:
    ParamHistory (int32_t snapshotCount, int32_t valueCount);
    ~ParamHistory();
    ParamHistory (const ParamHistory&) = delete;
    ParamHistory& operator= (const ParamHistory&) = delete;

    // Follows the live values; they become the current snapshot.
    void setTarget (float* liveValues);
    // Three seconds of audio at this rate between regular commits.
    void setInterval (float sampleRate);
    // Records the live values as a new snapshot when they differ from the current one and,
    // unless forced, more than the interval has passed since the last recording.
    void commit (int32_t sampleCount, bool forced);
    void undo();
    void redo();

    int32_t getCommitInterval() const { return commitInterval; }
    int32_t getElapsedSamples() const { return elapsedSamples; }
    int32_t getPosition() const { return position; }
    int32_t getOldest() const { return oldest; }

private:
    bool usable() const { return liveSet != nullptr && rowsAllocated; }
    void copyIn (int32_t row);
    void copyOut (int32_t row);

    float* liveSet{nullptr};
    float** snapshots{nullptr};
    int32_t commitInterval{0};
    int32_t elapsedSamples{0};
    int32_t snapshotCount;
    int32_t valueCount;
    int32_t position{0};
    int32_t oldest{0};
    int32_t newest{0};
    bool rowsAllocated{false};
};
