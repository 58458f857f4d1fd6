// Stand-in for commoniids.cpp: the IPlugView and IPlugFrame ids; not the scale or run-loop ids.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
} // namespace Steinberg
