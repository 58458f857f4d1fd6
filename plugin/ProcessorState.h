// The processor's component state: 102 little-endian float32 normalized values, exactly the
// processor's value array (AB selector, Bypass, set A tags 2-51, set B tags 2-51), 408 bytes,
// no header. The one reader and the one writer of that layout.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <cstdint>

class ParamTable;

struct ProcessorState
{
    static constexpr int32_t kSelector = 0;
    static constexpr int32_t kBypass = 1;
    static constexpr int32_t kSetA = 2;  // entry of tag 2 of set A
    static constexpr int32_t kSetB = 52; // entry of tag 2 of set B
    static constexpr int32_t kSetSize = 50;
    static constexpr int32_t kValueCount = 102;
    static constexpr int32_t kByteSize = kValueCount * 4;

    // Set B is selected from 0.5 up.
    static bool selectsSetB (float selector) { return selector >= 0.5f; }
    // The range-table slot of an entry: its tag.
    static int32_t slotOf (int32_t entry) { return entry < kSetB ? entry : entry - kSetSize; }

    // False, and nothing written into values, when the stream is null or ends before the last
    // value. A stream that hands over fewer bytes than asked is read on until it has given all
    // or fails. Bytes after the last value are not read.
    static bool read (Steinberg::IBStream* stream, float* values);
    // False when the stream is null or fails before taking every byte. The entries whose tag
    // carries no parameter (hasParameter) are written as 0, whatever they hold.
    static bool write (Steinberg::IBStream* stream, const float* values);
    // Makes values read from a stream safe to run: a non-finite value takes its slot's
    // normalized default; every value is clamped to [min(0, d), max(1, d)] with d that default,
    // so the table's own out-of-range defaults survive. The entries that carry no parameter
    // stay as read.
    static void sanitize (float* values, const ParamTable& table);
};
