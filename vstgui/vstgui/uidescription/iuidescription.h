// Stand-in for VSTGUI's IUIDescription: what view creators ask of the description.
#pragma once

#include "../lib/cbitmap.h"
#include "../lib/ccolor.h"
#include "../lib/cfont.h"
#include <string>

namespace VSTGUI
{

class IUIDescription
{
public:
    virtual ~IUIDescription() = default;
    virtual CBitmapRef getBitmap (const std::string& name) const = 0;
    virtual CFontRef getFont (const std::string& name) const = 0;
    virtual bool getColor (const std::string& name, CColor& color) const = 0;
    // The tag of a control-tag name, or -1 when the description names no such tag.
    virtual int32 getTagForName (const std::string& name) const = 0;
    virtual IControlListener* getControlListener (const std::string& name) const = 0;
    virtual IController* getController() const = 0;
};

} // namespace VSTGUI
