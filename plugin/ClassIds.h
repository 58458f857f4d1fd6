// Class identifiers of the two components; the factory registers both and the processor names
// the controller's as its controller class.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace MyCompanyName
{

inline const Steinberg::FUID kEffProcessorUID (0x8FA5AFF4, 0x388E7E90, 0xBF136018, 0x01FA03D6);
inline const Steinberg::FUID kEffControllerUID (0xC506B94B, 0x9A0F8432, 0xE625A048, 0x9AFB4548);

} // namespace MyCompanyName
