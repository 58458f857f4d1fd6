// Hands component state between the host's main thread and the audio thread while the
// processor is active, without the audio thread ever waiting: a loaded state goes to the next
// block, and the audio thread publishes a copy of its values for the main thread to save.
#pragma once

#include "ProcessorState.h"

#include <atomic>
#include <cstdint>

class StateHandoff
{
public:
    // Main thread, one caller at a time: the state the next block applies; replaces one not yet
    // taken.
    void post (const float* values);
    // Main thread: the posted state not yet taken, if any.
    bool peekPending (float* values) const;
    // Audio thread (or the main thread while inactive): takes the posted state and publishes
    // it. Never waits; false when there is none or the main thread is writing one.
    bool take (float* values);

    // Audio thread (or the main thread while inactive): the values a save returns.
    void publish (const float* values);
    // Main thread: the last published values, never torn.
    void readPublished (float* values) const;

private:
    enum : uint32_t
    {
        kEmpty,
        kWriting,
        kReady,
        kTaking,
    };

    float pending[ProcessorState::kValueCount]{};
    std::atomic<uint32_t> pendingState{kEmpty};

    float published[ProcessorState::kValueCount]{};
    std::atomic<uint32_t> publishedSequence{0};
};
