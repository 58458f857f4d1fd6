// Component state through streams that move a few bytes at a time, as some hosts' streams do:
// read and written until done, and refused only when the stream fails.
#include "ProcessorFixture.h"

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>

using namespace ParamIds;

namespace ProcessorTests
{
namespace
{

using namespace Steinberg;

// Moves at most `chunk` bytes per call and fails once `failAt` bytes have been moved.
class TricklingStream : public IBStream
{
public:
    // failAt defaults to SIZE_MAX, which position never reaches, so such a stream never fails.
    TricklingStream (std::vector<uint8_t> content, int32 chunk, size_t failAt = SIZE_MAX)
        : bytes (std::move (content)), step (chunk), failAfter (failAt)
    {
    }

    // The reported count is set to zero before anything else, so a failed read reports no bytes.
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead)
            *numBytesRead = 0;
        if (position >= failAfter)
            return kResultFalse;
        // n is the smallest of the request (a negative request counts as 0), the step, and what is
        // left. For example, with a step of 3 and 408 bytes, a read at position 406 moves 2 bytes,
        // and a read at 408 moves 0.
        auto n = static_cast<int32> (
            std::min<size_t> ({size_t (std::max (numBytes, 0)), size_t (step),
                               bytes.size() - std::min (position, bytes.size())}));
        std::copy_n (bytes.begin() + static_cast<std::ptrdiff_t> (position), n,
                     static_cast<uint8_t*> (buffer));
        position += static_cast<size_t> (n);
        if (numBytesRead)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytesWritten)
            *numBytesWritten = 0;
        if (position >= failAfter)
            return kResultFalse;
        // Appends at most step bytes to bytes, however many were offered.
        int32 n = std::min (std::max (numBytes, 0), step);
        auto* from = static_cast<const uint8_t*> (buffer);
        bytes.insert (bytes.end(), from, from + n);
        position += static_cast<size_t> (n);
        if (numBytesWritten)
            *numBytesWritten = n;
        return kResultOk;
    }
    // Refusing to seek means a reader must take the stream front to back.
    tresult PLUGIN_API seek (int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos)
            *pos = static_cast<int64> (position);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The streams live on the test's stack, so the reference counts are fixed at 1 and nothing is
    // deleted through release.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // Public so that the test can compare what getState wrote.
    std::vector<uint8_t> bytes;

private:
    int32 step;
    size_t failAfter;
    size_t position{0};
};

std::vector<uint8_t> bytesOf (const std::vector<float>& values)
{
    // Four bytes per float, copied as they lie in memory.
    std::vector<uint8_t> bytes (values.size() * 4);
    std::memcpy (bytes.data(), values.data(), bytes.size()); // little-endian machine
    return bytes;
}

TEST (ComponentState, StreamsThatMoveAFewBytesAtATime)
{
    std::vector<float> loaded;
    {
        Processor p;
        ASSERT_TRUE (p.ok());
        loaded = p.state();
    }
    // 102 floats, or 408 bytes.
    ASSERT_EQ (loaded.size(), 102u);
    // Set B, with both thresholds at -30 dB and the output gain at +20 dB.
    loaded[0] = 1.f;
    loaded[kTagAttackThresh + 50] = 0.5f;
    loaded[kTagReleaseThresh + 50] = 0.5f;
    loaded[kTagOutputGain + 50] = 0.75f;
    auto bytes = bytesOf (loaded);

    struct Case
    {
        const char* name;
        int32 chunk;
        size_t failAt;
        tresult result;
    };
    const Case cases[] = {
        {"one byte a read", 1, SIZE_MAX, kResultOk},
        {"three bytes a read", 3, SIZE_MAX, kResultOk},
        {"a stream that fails half-way", 1, 200, kResultFalse},
    };
    for (const Case& c : cases)
    {
        Processor p;
        ASSERT_TRUE (p.ok());
        auto before = p.state();
        TricklingStream in (bytes, c.chunk, c.failAt);
        EXPECT_EQ (p.plug->component()->setState (&in), c.result) << c.name;
        // A failed load leaves the processor's state exactly as it was before.
        EXPECT_EQ (p.state(), c.result == kResultOk ? loaded : before) << c.name;

        // The controller reads the same stream the same way.
        TricklingStream shown (bytes, c.chunk, c.failAt);
        Vst::IEditController* controller = p.plug->controller();
        EXPECT_EQ (controller->setComponentState (&shown), c.result) << c.name;
        // On success the controller shows set B's attack threshold of 0.5. On failure it keeps the
        // -20 dB value of a fresh state.
        EXPECT_NEAR (controller->getParamNormalized (kTagAttackThresh),
                     c.result == kResultOk ? 0.5 : threshDb (-20.0), 1e-6)
            << c.name;

        // Starts empty. The processor must write its state in pieces of at most chunk bytes, and
        // the failing case refuses writes after 200 bytes.
        TricklingStream out ({}, c.chunk, c.failAt);
        EXPECT_EQ (p.plug->component()->getState (&out), c.result) << c.name;
        if (c.result == kResultOk)
        {
            // Only a complete write is compared with the bytes loaded, since set B was loaded into
            // this processor.
            EXPECT_EQ (out.bytes, bytes) << c.name;
        }
    }
}

} // namespace
} // namespace ProcessorTests
