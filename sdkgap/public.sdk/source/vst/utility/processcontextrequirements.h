// Stand-in for processcontextrequirements.h: the builders this plug-in calls, not the others.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Steinberg
{
namespace Vst
{

// Collects IProcessContextRequirements flags through chained calls, for example
// needTempo().needTimeSignature(); flags() returns the bitwise OR of every flag added so far, or 0
// if none was added.
class ProcessContextRequirements
{
public:
    ProcessContextRequirements& needProjectTimeMusic()
    {
        return add (IProcessContextRequirements::kNeedProjectTimeMusic);
    }
    ProcessContextRequirements& needTempo()
    {
        return add (IProcessContextRequirements::kNeedTempo);
    }
    ProcessContextRequirements& needTimeSignature()
    {
        return add (IProcessContextRequirements::kNeedTimeSignature);
    }

    uint32 flags() const { return flagSet; }

private:
    // Because this is an OR, adding the same flag twice leaves the set unchanged. Returning *this
    // is what lets the builders chain.
    ProcessContextRequirements& add (uint32 flag)
    {
        flagSet |= flag;
        return *this;
    }

    uint32 flagSet{0};
};

} // namespace Vst
} // namespace Steinberg
