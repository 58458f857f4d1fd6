// Bus arrangements up to the engine's width: up to 8 channels a bus is taken and every channel
// is processed; a wider bus (a 7.1.4 track's 12) is refused and the buses stay as they were, so
// that the host keeps or offers one that works.
#include "ProcessorFixture.h"

#include "pluginterfaces/vst/vstspeaker.h"

namespace ProcessorTests
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

SpeakerArrangement channels (int32 count)
{
    return (SpeakerArrangement (1) << count) - 1;
}

TEST (ProcessorBuses, ArrangementsWiderThanEightChannelsAreRefused)
{
    struct Case
    {
        const char* name;
        int32 input;
        int32 sideChain; // 0: only the main input is passed
        int32 output;
        tresult result;
    };
    const Case cases[] = {
        {"8 in, 8 out", 8, 0, 8, kResultTrue},
        {"8 in, 8 side chain, 8 out", 8, 8, 8, kResultTrue},
        {"7.1.4 in and out", 12, 0, 12, kResultFalse},
        {"12 in, stereo out", 12, 0, 2, kResultFalse},
        {"stereo in, 12 out", 2, 0, 12, kResultFalse},
        {"12-channel side chain", 2, 12, 2, kResultFalse},
        {"9 in, 9 out", 9, 0, 9, kResultFalse},
    };
    for (const Case& c : cases)
    {
        Processor p (false);
        ASSERT_TRUE (p.ok());
        p.session->stop();
        IAudioProcessor* processor = p.plug->processor();
        SpeakerArrangement ins[2] = {channels (c.input), channels (c.sideChain)};
        SpeakerArrangement outs[1] = {channels (c.output)};
        EXPECT_EQ (processor->setBusArrangements (ins, c.sideChain > 0 ? 2 : 1, outs, 1), c.result)
            << c.name;
        SpeakerArrangement input = 0;
        SpeakerArrangement output = 0;
        processor->getBusArrangement (kInput, 0, input);
        processor->getBusArrangement (kOutput, 0, output);
        if (c.result == kResultTrue)
        {
            EXPECT_EQ (input, ins[0]) << c.name;
            EXPECT_EQ (output, outs[0]) << c.name;
        }
        else
        {
            EXPECT_EQ (input, SpeakerArr::kStereo) << c.name << ": the input stays as it was";
            EXPECT_EQ (output, SpeakerArr::kStereo) << c.name << ": the output stays as it was";
        }
    }
}

TEST (ProcessorBuses, EightChannelsAreAllProcessed)
{
    Processor p (false, 48000.0, 256, TestHost::BusLayout{8, 0, 8});
    ASSERT_TRUE (p.ok());
    // A loud tone opens the gate on every channel.
    p.runFor (0.25, tone (-6.0));
    for (int32 c = 0; c < 8; ++c)
    {
        float peak = 0.f;
        for (int32 s = 0; s < p.frames; ++s)
            peak = std::max (peak, std::fabs (p.session->out (c)[s]));
        EXPECT_GT (peak, 0.25f) << "channel " << c;
    }
}

} // namespace
} // namespace ProcessorTests
