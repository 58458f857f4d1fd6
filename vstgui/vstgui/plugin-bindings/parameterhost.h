// What the editor needs of the side that owns the parameters: the edit controller in the module,
// or the test host's view of a loaded controller. Tags and values as VST 3 has them.
#pragma once

#include "../lib/vstguifwd.h"
#include <string>

namespace VSTGUI
{

struct ParameterDescription
{
    double defaultNormalized{0.};
    int32 stepCount{0};
    bool readOnly{false};
};

class IParameterHost
{
public:
    virtual ~IParameterHost() = default;
    // False when no parameter has this tag.
    virtual bool getParameterDescription (uint32 tag, ParameterDescription& out) = 0;
    virtual double getParamNormalized (uint32 tag) = 0;
    virtual void setParamNormalized (uint32 tag, double value) = 0;
    virtual double normalizedParamToPlain (uint32 tag, double value) = 0;
    virtual double plainParamToNormalized (uint32 tag, double plain) = 0;
    // The parameter's own value text (UTF-8) and its parse of a typed text.
    virtual bool getParamStringByValue (uint32 tag, double value, std::string& text) = 0;
    virtual bool getParamValueByString (uint32 tag, const std::string& text, double& value) = 0;
    // Edits as the host hears them.
    virtual void beginEdit (uint32 tag) = 0;
    virtual void performEdit (uint32 tag, double value) = 0;
    virtual void endEdit (uint32 tag) = 0;
    // The knob mode the host asked for (CKnobMode).
    virtual int32 getKnobMode() const = 0;
    // How long a pressed value must stand before its release for the host's processing to
    // take it: two of its blocks. 0 when unknown.
    virtual uint32 getEditHoldMs() { return 0; }
};

} // namespace VSTGUI
