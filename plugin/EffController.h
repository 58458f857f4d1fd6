// The edit controller component; the factory creates it as the processor's controller class.
#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace MyCompanyName {

class EffController : public Steinberg::Vst::EditControllerEx1
{
public:
    EffController ();
    ~EffController () override;

    OBJ_METHODS (EffController, EditControllerEx1)
};

} // namespace MyCompanyName
