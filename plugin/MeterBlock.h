// The 88-byte data-exchange record from processor to controller, shared by both sides so they
// agree on its layout by construction. Levels and flags travel by value; everything else is an
// address into the processor's memory, which both sides touch only through SharedValues.
#pragma once

#include <cstddef>
#include <cstdint>

struct MeterBlock
{
    float* elapsedTime; // seconds of audio since the reader last took them
    float inputMin;     // published level pairs: with two channels the first and the
    float inputMax;     // second channel's value, otherwise the smallest and the largest
    float outputMin;
    float outputMax;
    float gateMin;
    float gateMax;
    float thresholdsLocked;  // 1.0 while the thresholds lock holds
    float sideChainActive;   // 1.0 when this block's side chain was active
    float* lastSeen;         // float[52]
    float* paramValues;      // float[102], the ProcessorState layout
    uint8_t historyRescaled; // non-zero: the whole history must be sent again
    uint8_t unused;
    uint16_t latencySequence;   // counts the latency changes made while processing, wrapping
    float longestBlock;         // seconds: the longest process block since the previous record
    int32_t* historyWriteIndex; // 0 to 287
    float* historyMin;          // float[288]
    float* historyMax;          // float[288]
};

static_assert (sizeof (void*) == 8, "the meter block carries 64-bit addresses");
static_assert (sizeof (MeterBlock) == 88);
static_assert (offsetof (MeterBlock, inputMin) == 8);
static_assert (offsetof (MeterBlock, thresholdsLocked) == 32);
static_assert (offsetof (MeterBlock, lastSeen) == 40);
static_assert (offsetof (MeterBlock, paramValues) == 48);
static_assert (offsetof (MeterBlock, historyRescaled) == 56);
static_assert (offsetof (MeterBlock, latencySequence) == 58);
static_assert (offsetof (MeterBlock, longestBlock) == 60);
static_assert (offsetof (MeterBlock, historyWriteIndex) == 64);
static_assert (offsetof (MeterBlock, historyMin) == 72);
static_assert (offsetof (MeterBlock, historyMax) == 80);
