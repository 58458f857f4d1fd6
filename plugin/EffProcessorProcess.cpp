// Block processing of the audio processor: parameter changes, A/B sets, actions, the thresholds
// lock and the engine run.
#include "EffProcessor.h"

#include "SharedValues.h"

namespace Steinberg {
namespace Vst {

void EffProcessor::applyAllParameters ()
{
}

void EffProcessor::applyParameter (int32 /*index*/, float /*plain*/, float /*normalized*/)
{
}

tresult PLUGIN_API EffProcessor::process (ProcessData& /*data*/)
{
    float loaded[ProcessorState::kValueCount];
    if (stateHandoff.take (loaded))
        applyLoadedState (loaded);
    if (commitRequested.exchange (false, std::memory_order_acq_rel))
    {
        historyA.commit (0, true);
        historyB.commit (0, true);
    }
    stateHandoff.publish (paramValues);
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
