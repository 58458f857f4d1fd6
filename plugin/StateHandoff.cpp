// Main-thread and audio-thread handoff of component state.
#include "StateHandoff.h"

#include "SharedValues.h"

#include <thread>

void StateHandoff::post (const float* values)
{
    // The audio thread's copy takes a few hundred nanoseconds; only the main thread waits.
    for (;;)
    {
        uint32_t state = pendingState.load (std::memory_order_acquire);
        if (state == kTaking)
        {
            std::this_thread::yield();
            continue;
        }
        if (pendingState.compare_exchange_weak (state, kWriting, std::memory_order_acquire))
            break;
    }
    for (int32_t i = 0; i < ProcessorState::kValueCount; ++i)
        pending[i] = values[i];
    pendingState.store (kReady, std::memory_order_release);
}

bool StateHandoff::peekPending (float* values) const
{
    // Only the main thread writes the pending values, so reading them here needs no claim.
    if (pendingState.load (std::memory_order_acquire) == kEmpty)
        return false;
    for (int32_t i = 0; i < ProcessorState::kValueCount; ++i)
        values[i] = pending[i];
    return true;
}

bool StateHandoff::take (float* values)
{
    uint32_t expected = kReady;
    if (!pendingState.compare_exchange_strong (expected, kTaking, std::memory_order_acquire))
        return false;
    for (int32_t i = 0; i < ProcessorState::kValueCount; ++i)
        values[i] = pending[i];
    // Published before the pending state is released, so a save in between never finds
    // neither.
    publish (values);
    pendingState.store (kEmpty, std::memory_order_release);
    return true;
}

void StateHandoff::publish (const float* values)
{
    // A sequence lock: odd while writing. The reader retries; the writer never waits. The
    // acquiring increment keeps the stores after it, the releasing one before it.
    publishedSequence.fetch_add (1, std::memory_order_acq_rel);
    for (int32_t i = 0; i < ProcessorState::kValueCount; ++i)
        SharedValues::store (published + i, SharedValues::load (values + i));
    publishedSequence.fetch_add (1, std::memory_order_release);
}

void StateHandoff::readPublished (float* values) const
{
    for (;;)
    {
        uint32_t before = publishedSequence.load (std::memory_order_acquire);
        if (before & 1u)
        {
            std::this_thread::yield();
            continue;
        }
        // Acquiring loads keep the second look at the sequence after them.
        for (int32_t i = 0; i < ProcessorState::kValueCount; ++i)
            values[i] = std::atomic_ref<float> (const_cast<float&> (published[i]))
                            .load (std::memory_order_acquire);
        if (publishedSequence.load (std::memory_order_relaxed) == before)
            return;
    }
}
