// The parameters the render command sets, as the loaded module describes them: titles, flags
// and defaults from the controller's parameter infos, ranges, list entries and the words each
// takes from its own value texts. Reading a setting checks it against these, so that an error
// can name what is accepted, and `klarvine-host params` lists them.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace TestHost
{

// One parameter of the controller, as its texts show it.
struct RenderParam
{
    enum class Kind
    {
        kNumber,    // numbers between two ends, perhaps a word at either end ("off")
        kNoteValue, // note values ("1/16"), perhaps a word at either end
        kChoice,    // list entries ("No", "Yes")
    };

    Steinberg::Vst::ParamID id{0};
    std::string title;
    bool readOnly{false};
    Kind kind{Kind::kNumber};
    std::string defaultText;
    // Numbers: the unit they are in (empty when none), the ends as shown with trailing zeros
    // cut, their values, and half a step of the last digit each end shows.
    std::string unit;
    std::string low, high;
    double lowValue{0.0}, highValue{0.0};
    double lowSlack{0.0}, highSlack{0.0};
    // Numbers and note values: the word each end shows instead of a value, empty when none.
    std::string lowWord, highWord;
    // Note values and choices: every value text in order, the end words excepted.
    std::vector<std::string> entries;
};

// Every parameter of the controller, in its order; read-only ones carry only id and title.
std::vector<RenderParam> readRenderParams (Steinberg::Vst::IEditController& controller);

// What a parameter takes, as errors name it: "-60 to 0 dB", "0 to 1000 ms, or off",
// "1/128 … 1/1", "Yes or No".
std::string acceptedValues (const RenderParam& param);

// The parameter a title names, in any case; null when none does, with a one-line reason that
// names the nearest titles and points to the params command.
const RenderParam* findRenderParam (const std::vector<RenderParam>& params,
                                    const std::string& title, std::string& error);

// The normalized value of a typed text through the controller's own text conversion, checked
// against the values the parameter takes; false with a one-line reason that names them.
bool readRenderSetting (Steinberg::Vst::IEditController& controller, const RenderParam& param,
                        const std::string& text, double& normalized, std::string& error);

// The params command's text: a heading, then a line for each parameter that is not read-only.
std::string listRenderParams (const std::vector<RenderParam>& params);

// The units the module's numbers are in, by title: the module's infos carry no units and its
// texts show none, so these are the one fact named here.
struct RenderUnit
{
    const char* title;
    const char* unit;
};
const std::vector<RenderUnit>& renderUnits();

} // namespace TestHost
