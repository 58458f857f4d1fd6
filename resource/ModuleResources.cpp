// The editor layer asks for images by upper-case file name; the module answers from its files.
#include "ModuleResources.h"

#ifdef KLARVINE_WITH_EDITOR_LAYER

#include "EmbeddedResources.h"

#include "vstgui/lib/platform/platformresources.h"

namespace Resource
{
namespace
{

bool lookup (const char* upperCaseFileName, VSTGUI::ResourceData& out)
{
    EmbeddedFile file;
    if (!findEmbedded (upperCaseFileName, file))
        return false;
    out = {file.data, file.size};
    return true;
}

} // namespace

void registerModuleResources()
{
    VSTGUI::setResourceLookup (lookup);
}
void unregisterModuleResources()
{
    VSTGUI::setResourceLookup (nullptr);
}

} // namespace Resource

#else

// A module built without the editor layer has nobody to hand its files to;
// they stay its "PNG" resources.
namespace Resource
{
void registerModuleResources() {}
void unregisterModuleResources() {}
} // namespace Resource

#endif
