// The band-split ladder's steady steps with two crossovers in each 256-bit AVX register, chosen at
// run time by what the processor offers. Internal to dsp/.
#pragma once

#include "BiquadPair.h"

#include <cstdint>

namespace Dsp
{

// What each crossover handed on for the frame it took last, as the block loop carries it.
struct BandSplitHanded
{
    static constexpr int32_t kMaxCrossovers = 5;
    DoublePair y[kMaxCrossovers];
    DoublePair high[kMaxCrossovers];
    DoublePair gain[kMaxCrossovers];
};

// The wavefront's steps from to to - 1, where every crossover has a frame (step j, crossover k
// takes frame j - k): the same operations on every lane as the pair code, so the same bits.
struct BandSplitWideBlock
{
    double* states; // the pair's memory, laid out as the bank keeps it
    const PairedCoefficients* lowPass;
    const PairedCoefficients* highPass;
    BandSplitHanded* handed;
    const float* x0;
    const float* x1;
    const float* g0;
    const float* g1;
    float* y0;
    float* y1;
};

// True where the wide steps can run: an x86-64 processor with AVX that the system has enabled.
bool bandSplitWideAvailable();

template <int32_t Crossovers, bool Single>
void runBandSplitWideSteps (const BandSplitWideBlock& block, int32_t from, int32_t to);

} // namespace Dsp
