// White-box view of a DisplayHistory for its unit tests: read access to its geometry.
#pragma once

#include "DisplayHistory.h"

namespace Dsp
{

struct DisplayHistoryProbe
{
    const DisplayHistory& h;

    int32_t samplesPerPoint() const { return h.samplesPerPoint; }
    int32_t publishInterval() const { return h.publishInterval; }

    static void trackPeaks (float* peaks, int32_t channels, const float* const* buffers,
                            int32_t from, int32_t n)
    {
        DisplayHistory::trackPeaks (peaks, channels, buffers, from, n);
    }
};

} // namespace Dsp
