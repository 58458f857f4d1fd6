// The processor's component state: reader, writer and the checks on what was read.
#include "ProcessorState.h"

#include "ParamTable.h"

#include "base/source/fstreamer.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;

bool ProcessorState::read (IBStream* stream, float* values)
{
    if (!stream)
        return false;
    float read[kValueCount];
    IBStreamer streamer (stream, kLittleEndian);
    for (float& value : read)
        if (!streamer.readFloat (value))
            return false;
    std::copy (read, read + kValueCount, values);
    return true;
}

bool ProcessorState::write (IBStream* stream, const float* values)
{
    if (!stream)
        return false;
    IBStreamer streamer (stream, kLittleEndian);
    for (int32_t i = 0; i < kValueCount; ++i)
        if (!streamer.writeFloat (values[i]))
            return false;
    return true;
}

void ProcessorState::sanitize (float* values, const ParamTable& table)
{
    for (int32_t entry = 0; entry < kValueCount; ++entry)
    {
        int32_t slot = slotOf (entry);
        if (slot == 2 || slot == 7 || slot == 10)
            continue;
        float fallback = table.toNormalizedAt (slot, table.getDefaults());
        float& value = values[entry];
        if (!std::isfinite (value))
            value = fallback;
        value = std::clamp (value, std::min (0.f, fallback), std::max (1.f, fallback));
    }
}
