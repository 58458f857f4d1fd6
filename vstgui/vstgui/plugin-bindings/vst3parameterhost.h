// The parameter host over a VST 3 edit controller: values and texts from IEditController, edits
// to the component handler, as the controller itself would send them.
#pragma once

#include "parameterhost.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include <functional>
#include <map>

namespace VSTGUI
{

class VST3ParameterHost : public IParameterHost
{
public:
    using HandlerSource = std::function<Steinberg::Vst::IComponentHandler*()>;
    using KnobModeSource = std::function<int32()>;

    // The handler is asked for at each edit: a host may set it after the editor opened.
    VST3ParameterHost (Steinberg::Vst::IEditController* controller, HandlerSource handler,
                       KnobModeSource knobMode = {});

    bool getParameterDescription (uint32 tag, ParameterDescription& out) override;
    double getParamNormalized (uint32 tag) override;
    void setParamNormalized (uint32 tag, double value) override;
    double normalizedParamToPlain (uint32 tag, double value) override;
    double plainParamToNormalized (uint32 tag, double plain) override;
    bool getParamStringByValue (uint32 tag, double value, std::string& text) override;
    bool getParamValueByString (uint32 tag, const std::string& text, double& value) override;
    void beginEdit (uint32 tag) override;
    void performEdit (uint32 tag, double value) override;
    void endEdit (uint32 tag) override;
    int32 getKnobMode() const override;

    // UTF-16 of the host's strings to UTF-8 and back (bad units become U+FFFD; never throws).
    static std::string toUtf8 (const Steinberg::Vst::TChar* text, std::size_t maxUnits);
    static void toUtf16 (const std::string& text, Steinberg::Vst::TChar* out, std::size_t capacity);

private:
    void index();

    Steinberg::Vst::IEditController* controller;
    HandlerSource handler;
    KnobModeSource knobMode;
    std::map<uint32, ParameterDescription> parameters;
    bool indexed{false};
};

} // namespace VSTGUI
