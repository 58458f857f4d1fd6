// Crossover network that applies a gate gain band by band: five Linkwitz-Riley fourth-order
// crossovers in a ladder, the gain applied ahead of each band's upper low-pass.
#pragma once

#include "BiquadCoefficients.h"
#include "BiquadPair.h"
#include "DesignRate.h"

#include <complex>
#include <cstdint>

namespace Dsp
{

struct BandSplitFilterBankProbe; // white-box access for the unit tests

class BandSplitFilterBank
{
public:
    static constexpr int32_t kCrossovers = 5;
    static constexpr int32_t kSectionsPerCrossover = 4; // low-pass twice, high-pass twice
    static constexpr int32_t kSections = kCrossovers * kSectionsPerCrossover;
    static const double crossoverFrequencies[kCrossovers];

    // Designs for kDesignRate, so the bank is usable before the first setSampleRate.
    BandSplitFilterBank();
    ~BandSplitFilterBank();
    BandSplitFilterBank (const BandSplitFilterBank&) = delete;
    BandSplitFilterBank& operator= (const BandSplitFilterBank&) = delete;

    // New coefficients; the filter memory is kept.
    void setSampleRate (double fs);
    // Sizes the memory for n channels and clears it, also when n is unchanged.
    void setChannels (int32_t n);
    // channel must lie below the count given to setChannels.
    void processSample (float x, int32_t channel, float gain, float* out)
    {
        stages (*this, x, channel, gain, out);
    }
    // Channels first and first + 1 at once, each bit for bit what processSample gives it: x, gain
    // and out hold one value per channel. first must be even and first + 1 below the channel count.
    void processPair (int32_t first, const float* x, const float* gain, float* out)
    {
        pairStages (*this, first, x, gain, out);
    }
    // n frames of channels 0 to channels - 1 (at most the channel count): x, gain and out hold a
    // buffer of n values per channel; out may be x. Each channel gets, bit for bit, what n
    // processSample calls give it, and the memory is left as they leave it.
    void processBlock (const float* const* x, const float* const* gain, float* const* out,
                       int32_t channels, int32_t n)
    {
        blockStages (*this, x, gain, out, channels, n);
    }
    void design (double f0, double f1, double f2, double f3, double f4);

private:
    friend struct BandSplitFilterBankProbe;

    using StageFunction = void (*) (BandSplitFilterBank&, float, int32_t, float, float*);
    using PairStageFunction = void (*) (BandSplitFilterBank&, int32_t, const float*, const float*,
                                        float*);
    using BlockStageFunction = void (*) (BandSplitFilterBank&, const float* const*,
                                         const float* const*, float* const*, int32_t, int32_t);

    template <int32_t Crossovers>
    static void runStages (BandSplitFilterBank& bank, float x, int32_t channel, float gain,
                           float* out);
    template <int32_t Crossovers>
    static void runPairStages (BandSplitFilterBank& bank, int32_t first, const float* x,
                               const float* gain, float* out);
    template <int32_t Crossovers>
    static void runBlockStages (BandSplitFilterBank& bank, const float* const* x,
                                const float* const* gain, float* const* out, int32_t channels,
                                int32_t n);
    template <int32_t Crossovers, bool Single>
    void runPairBlock (int32_t first, const float* x0, const float* x1, const float* g0,
                       const float* g1, float* y0, float* y1, int32_t n);
    void selectStages();

    StageFunction stages;
    PairStageFunction pairStages;
    BlockStageFunction blockStages;
    double sampleRate = kDesignRate;
    int32_t channelCount = 0;
    int32_t activeCrossovers = 0;
    ButterworthPoles poles;
    bool wide; // the steady steps two stages to an AVX register
    std::complex<double> warpedFrequencies[kCrossovers]{};
    BiquadCoefficients lowPass[kCrossovers];
    BiquadCoefficients highPass[kCrossovers];
    PairedCoefficients pairedLowPass[kCrossovers];
    PairedCoefficients pairedHighPass[kCrossovers];
    // One block: channel pair, section (per crossover: low-pass 1, low-pass 2, high-pass 1,
    // high-pass 2), s1 of both channels, s2 of both channels. An odd count leaves the last pair's
    // second lane unused.
    double* sectionStates = nullptr;
};

} // namespace Dsp
