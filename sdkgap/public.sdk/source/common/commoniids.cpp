// Stand-in for the SDK's commoniids.cpp: defines the plug-in view interface ids Debian's subset declares but never defines; leaves out the content-scale and Linux run-loop ids.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
} // namespace Steinberg
