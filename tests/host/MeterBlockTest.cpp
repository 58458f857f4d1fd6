// Meter blocks through the bundle: their rate, their 88 bytes and the addresses they carry,
// dropped updates, reconnection while active and a host queue whose blocks are too small.
#include "ProcessorFixture.h"

#include <atomic>

using namespace ParamIds;

namespace ProcessorTests
{
namespace
{

using namespace Steinberg;

// A left channel twice as loud as the right.
std::function<float (int32, int64_t)> unequal()
{
    return [] (int32 channel, int64_t n)
    { return static_cast<float> ((channel == 0 ? 0.5 : 0.25) * std::sin (0.0625 * n)); };
}

TEST (MeterBlock, AboutSixtyASecondAndAtMostOncePerBlock)
{
    // An update in the first block after more than rate/60 samples: with short blocks about
    // sixty a second, with blocks longer than 1/60 s one in every block.
    for (int32 blockSize : {64, 256, 1000, 4096})
    {
        Processor p (true, 48000.0, blockSize);
        ASSERT_TRUE (p.ok());
        int32 blocks = 48000 / blockSize;
        int32 interval = 800 / blockSize + 1; // blocks per update
        size_t most = 0;
        for (int32 b = 0; b < blocks; ++b)
        {
            size_t before = p.meters().size();
            p.run (1, tone (-20.0));
            most = std::max (most, p.meters().size() - before);
        }
        EXPECT_NEAR (static_cast<double> (p.meters().size()), blocks / interval, 1.0)
            << "blocks of " << blockSize;
        if (blockSize == 64)
        {
            EXPECT_GE (p.meters().size(), 55u);
        }
        EXPECT_LE (most, 1u) << "blocks of " << blockSize;
        ASSERT_FALSE (p.meters().empty());
        EXPECT_FLOAT_EQ (p.meters().back().longestBlock(), blockSize / 48000.f);
    }
}

TEST (MeterBlock, TellsTheLongestBlockSinceTheLastOne)
{
    // What the editor learns the host's block length from.
    Processor p (true, 48000.0, 1024);
    ASSERT_TRUE (p.ok());
    auto runBlocks = [&p] (std::initializer_list<int32> sizes)
    {
        for (int32 n : sizes)
            EXPECT_EQ (p.session->run (n), kResultOk);
        p.host.dataExchange().dispatch();
    };
    runBlocks ({64, 500, 64, 300}); // past 800 samples: one record
    ASSERT_EQ (p.meters().size(), 1u);
    EXPECT_FLOAT_EQ (p.meters().back().longestBlock(), 500 / 48000.f);
    runBlocks ({100, 100, 100, 100, 100, 100, 100, 100, 100});
    ASSERT_EQ (p.meters().size(), 2u);
    EXPECT_FLOAT_EQ (p.meters().back().longestBlock(), 100 / 48000.f);
}

TEST (MeterBlock, CarriesLevelsFlagsAndLiveAddresses)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.set (kTagRange, 1.0);
    p.runFor (0.5, unequal());
    auto meters = p.meters();
    ASSERT_FALSE (meters.empty());
    const MeterView& last = meters.back();
    EXPECT_EQ (last.raw.size(), 88u);
    // Two channels: the first and the second channel's level, not the smaller and larger.
    EXPECT_NEAR (last.inputMin() / last.inputMax(), 2.0, 0.05);
    EXPECT_NEAR (last.outputMin() / last.outputMax(), 2.0, 0.05);
    EXPECT_EQ (last.thresholdsLocked(), 1.f);
    EXPECT_EQ (last.sideChainActive(), 0.f);
    auto state = p.state();
    for (int32 i = 0; i < 102; ++i)
    {
        int32 tag = i < 52 ? i : i - 50;
        if (!hasParameter (tag))
            continue; // saved as 0, whatever the processor holds there
        EXPECT_EQ (last.paramValues()[i], state[i]) << "entry " << i;
    }
    int32 write = std::atomic_ref<int32> (*last.historyWriteIndex()).load();
    EXPECT_GE (write, 0);
    EXPECT_LT (write, 288);
    for (const MeterView& view : meters)
    {
        EXPECT_EQ (view.elapsedTime(), last.elapsedTime());
        EXPECT_EQ (view.historyMin(), last.historyMin());
        EXPECT_EQ (view.historyMax(), last.historyMax());
    }
}

TEST (MeterBlock, WhileNoBlockIsFreeUpdatesDropAndTimeKeepsCounting)
{
    Processor p;
    ASSERT_TRUE (p.ok());
    p.run (20, tone (-20.0));
    ASSERT_FALSE (p.meters().empty());
    float* elapsed = p.meters().back().elapsedTime();
    std::atomic_ref<float> (*elapsed).exchange (0.f);
    size_t delivered = p.meters().size();
    // The host delivers nothing for half a second: one block waits, the rest are dropped.
    for (int32 b = 0; b < 94; ++b)
    {
        for (int32 c = 0; c < 2; ++c)
            for (int32 s = 0; s < p.frames; ++s)
                p.session->in (c)[s] = tone (-20.0) (c, p.position + s);
        p.session->run (p.frames);
        p.position += p.frames;
    }
    EXPECT_NEAR (std::atomic_ref<float> (*elapsed).load(), 94.0 * 256 / 48000.0, 0.002);
    EXPECT_EQ (p.host.dataExchange().dispatch(), 1u);
    EXPECT_EQ (p.meters().size(), delivered + 1);
}

TEST (MeterBlock, ReconnectingWhileActiveNeverWritesIntoAnOldBlock)
{
    for (bool hostQueue : {true, false})
    {
        Processor p (hostQueue);
        ASSERT_TRUE (p.ok());
        p.run (20, tone (-20.0));
        p.plug->disconnect();
        p.run (20, tone (-20.0));
        ASSERT_TRUE (p.plug->connect());
        p.run (20, tone (-20.0));
        size_t before = p.meters().size();
        // The new connection's exchange opens with the next activation.
        p.session->stop();
        ASSERT_EQ (p.session->start(), kResultOk);
        p.run (40, tone (-20.0));
        if (hostQueue)
        {
            EXPECT_GT (p.meters().size(), before);
        }
    }
}

TEST (MeterBlock, ABlockSmallerThanTheRecordIsNotFilled)
{
    for (uint32 size : {1u, 40u, 87u})
    {
        Processor p (true);
        p.session->stop();
        p.host.dataExchange().forceBlockSize (size);
        ASSERT_EQ (p.session->start(), kResultOk);
        p.run (60, tone (-20.0));
        for (const MeterView& view : p.meters())
            EXPECT_EQ (view.raw.size(), size);
        EXPECT_TRUE (p.meters().empty()) << size << " bytes";
    }
}

} // namespace
} // namespace ProcessorTests
