// Hands the editor layer the module's own bitmap files while the module is loaded.
#pragma once

namespace Resource
{

void registerModuleResources();
void unregisterModuleResources();

} // namespace Resource
