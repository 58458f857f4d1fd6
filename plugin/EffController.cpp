// The edit controller component: for now the base class's behaviour.
#include "EffController.h"

namespace MyCompanyName {

EffController::EffController () = default;

EffController::~EffController () = default;

} // namespace MyCompanyName
