// Registers every view class of this layer with the view factory.
#include "../uiviewfactory.h"

namespace VSTGUI
{

void registerContainerViewCreators();
void registerControlViewCreators();
void registerTextViewCreators();

void registerBuiltinViewCreators()
{
    registerContainerViewCreators();
    registerControlViewCreators();
    registerTextViewCreators();
}

} // namespace VSTGUI
