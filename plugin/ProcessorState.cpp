// The processor's component state: reader, writer and the checks on what was read.
#include "ProcessorState.h"

#include "ParamIds.h"
#include "ParamTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ParamIds;
using namespace Steinberg;

namespace
{

// Streams may move fewer bytes than asked at a time; only a failure or a stream that moves
// nothing ends the transfer early.
using Transfer = tresult (PLUGIN_API IBStream::*) (void* buffer, int32 numBytes, int32* moved);

// A call that reports more bytes than were asked for ends the transfer with false, so done never
// passes count and the buffer is never overrun.
bool transferAll (IBStream* stream, Transfer transfer, uint8_t* bytes, int32 count)
{
    for (int32 done = 0; done < count;)
    {
        int32 moved = 0;
        if ((stream->*transfer) (bytes + done, count - done, &moved) != kResultOk || moved <= 0 ||
            moved > count - done)
            return false;
        done += moved;
    }
    return true;
}

} // namespace

bool ProcessorState::read (IBStream* stream, float* values)
{
    if (!stream)
        return false;
    uint8_t bytes[kByteSize];
    // The bytes are gathered in a local buffer first, and values is written only once every byte
    // has arrived.
    if (!transferAll (stream, &IBStream::read, bytes, kByteSize))
        return false;
    for (int32_t i = 0; i < kValueCount; ++i)
    {
        uint32_t bits = 0;
        // Builds each value's bits from the highest byte down, so byte 4*i is the lowest. For
        // example, bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        for (int32_t b = 3; b >= 0; --b)
            bits = (bits << 8) | bytes[4 * i + b];
        // memcpy reinterprets the bits as a float without breaking aliasing rules.
        std::memcpy (values + i, &bits, 4);
    }
    return true;
}

bool ProcessorState::write (IBStream* stream, const float* values)
{
    if (!stream)
        return false;
    uint8_t bytes[kByteSize];
    for (int32_t i = 0; i < kValueCount; ++i)
    {
        float value = hasParameter (slotOf (i)) ? values[i] : 0.f;
        uint32_t bits = 0;
        std::memcpy (&bits, &value, 4);
        // Stores the lowest byte first, the same order read assembles.
        for (int32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t> (bits >> (8 * b));
    }
    return transferAll (stream, &IBStream::write, bytes, kByteSize);
}

void ProcessorState::sanitize (float* values, const ParamTable& table)
{
    for (int32_t entry = 0; entry < kValueCount; ++entry)
    {
        int32_t slot = slotOf (entry);
        if (!hasParameter (slot))
            continue;
        // The slot's default, expressed as a normalized value.
        float fallback = table.toNormalizedAt (slot, table.getDefaults());
        float& value = values[entry];
        if (!std::isfinite (value))
            value = fallback;
        // Non-finite values were replaced just above, so clamp always sees a finite number. For
        // example, with a default of 1.2, a read value of 1.5 becomes 1.2, while 0.7 stays as it
        // is.
        value = std::clamp (value, std::min (0.f, fallback), std::max (1.f, fallback));
    }
}
