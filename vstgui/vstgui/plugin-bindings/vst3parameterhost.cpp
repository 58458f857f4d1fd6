// Reading the controller's parameter list once, then values, texts and edits by tag.
#include "vst3parameterhost.h"
#include "../lib/controls/cknob.h"

#include <cmath>

namespace VSTGUI
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The controller may be null; the value and text methods then fall back to 0, to the value passed
// in, or to false. The handler and knob-mode sources may be empty.
VST3ParameterHost::VST3ParameterHost (IEditController* c, HandlerSource h, KnobModeSource k)
    : controller (c), handler (std::move (h)), knobMode (std::move (k))
{
}

// Builds the tag map on the first description request only. After that, changes to the
// controller's parameter list are not picked up.
void VST3ParameterHost::index()
{
    if (indexed || !controller)
        return;
    // Set before the loop, so a controller that reports zero parameters is not asked again.
    indexed = true;
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        // A parameter whose info cannot be read is left out, so getParameterDescription returns
        // false for its tag.
        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;
        ParameterDescription d;
        // A NaN or infinite default is stored as 0.
        d.defaultNormalized =
            std::isfinite (info.defaultNormalizedValue) ? info.defaultNormalizedValue : 0.;
        // A negative step count is stored as 0, the same as a continuous parameter.
        d.stepCount = info.stepCount > 0 ? info.stepCount : 0;
        d.readOnly = (info.flags & ParameterInfo::kIsReadOnly) != 0;
        // If two indices report the same id, emplace keeps the first one.
        parameters.emplace (info.id, d);
    }
}

bool VST3ParameterHost::getParameterDescription (uint32 tag, ParameterDescription& out)
{
    index();
    auto it = parameters.find (tag);
    if (it == parameters.end())
        return false;
    out = it->second;
    return true;
}

double VST3ParameterHost::getParamNormalized (uint32 tag)
{
    const double v = controller ? controller->getParamNormalized (tag) : 0.;
    // A NaN or infinite value from the controller is reported as 0.
    return std::isfinite (v) ? v : 0.;
}

void VST3ParameterHost::setParamNormalized (uint32 tag, double value)
{
    if (controller)
        controller->setParamNormalized (tag, value);
}

double VST3ParameterHost::normalizedParamToPlain (uint32 tag, double value)
{
    return controller ? controller->normalizedParamToPlain (tag, value) : value;
}

double VST3ParameterHost::plainParamToNormalized (uint32 tag, double plain)
{
    return controller ? controller->plainParamToNormalized (tag, plain) : plain;
}

// Stops at maxUnits or at the first zero unit. A high surrogate followed by a low one becomes one
// code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string VST3ParameterHost::toUtf8 (const TChar* text, std::size_t maxUnits)
{
    std::string out;
    for (std::size_t i = 0; text && i < maxUnits && text[i]; ++i)
    {
        uint32 cp = static_cast<char16_t> (text[i]);
        // The i + 1 < maxUnits test keeps the pair's second unit inside the buffer. A surrogate
        // without its partner becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits &&
            static_cast<char16_t> (text[i + 1]) >= 0xDC00 &&
            static_cast<char16_t> (text[i + 1]) < 0xE000)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t> (text[i + 1]) - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;
        // The byte count depends on the code point's range. For example, U+00E9 is below 0x800, so
        // it takes two bytes: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        if (cp < 0x80)
            out.push_back (static_cast<char> (cp));
        else if (cp < 0x800)
        {
            out.push_back (static_cast<char> (0xC0 | (cp >> 6)));
            out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back (static_cast<char> (0xE0 | (cp >> 12)));
            out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back (static_cast<char> (0xF0 | (cp >> 18)));
            out.push_back (static_cast<char> (0x80 | ((cp >> 12) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
            out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Writes at most capacity - 1 units and then a zero. A lead byte that fits no pattern, or a
// sequence cut off by the end of the text, gives U+FFFD and moves on one byte.
void VST3ParameterHost::toUtf16 (const std::string& text, TChar* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return;
    std::size_t n = 0, i = 0;
    // The n + 1 < capacity test keeps a slot for the terminating zero.
    while (i < text.size() && n + 1 < capacity)
    {
        const auto c = static_cast<unsigned char> (text[i]);
        uint32 cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6 && i + 1 < text.size())
            cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F), len = 2;
        else if ((c >> 4) == 0xE && i + 2 < text.size())
            cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F), len = 3;
        else if ((c >> 3) == 0x1E && i + 3 < text.size())
            cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
                 (text[i + 3] & 0x3F),
            len = 4;
        i += len;
        if (cp >= 0x10000)
        {
            // A supplementary code point needs two units plus the terminator; if they do not fit,
            // the loop stops instead of writing half a pair. With capacity 128 and n = 126, this
            // breaks and out[126] becomes the zero.
            if (n + 2 >= capacity)
                break;
            cp -= 0x10000;
            // For 0x1F600: subtract 0x10000 to get 0xF600, then 0xD800 + 0x3D gives D83D and
            // 0xDC00 + 0x200 gives DE00.
            out[n++] = static_cast<TChar> (0xD800 + (cp >> 10));
            out[n++] = static_cast<TChar> (0xDC00 + (cp & 0x3FF));
        }
        else
            out[n++] = static_cast<TChar> (cp);
    }
    out[n] = 0;
}

bool VST3ParameterHost::getParamStringByValue (uint32 tag, double value, std::string& text)
{
    String128 s{};
    if (!controller || controller->getParamStringByValue (tag, value, s) != kResultOk)
        return false;
    // Forces a terminator in case the controller filled all 128 units.
    s[127] = 0;
    text = toUtf8 (s, 128);
    return true;
}

bool VST3ParameterHost::getParamValueByString (uint32 tag, const std::string& text, double& value)
{
    String128 s{};
    // Text that needs more than 127 units is cut short before it reaches the controller.
    toUtf16 (text, s, 128);
    ParamValue v = 0.;
    if (!controller || controller->getParamValueByString (tag, s, v) != kResultOk)
        return false;
    value = v;
    return true;
}

void VST3ParameterHost::beginEdit (uint32 tag)
{
    // The handler is fetched at every edit. When there is no source, or the source returns null,
    // the edit is dropped.
    if (auto* h = handler ? handler() : nullptr)
        h->beginEdit (tag);
}

void VST3ParameterHost::performEdit (uint32 tag, double value)
{
    if (auto* h = handler ? handler() : nullptr)
        h->performEdit (tag, value);
}

void VST3ParameterHost::endEdit (uint32 tag)
{
    if (auto* h = handler ? handler() : nullptr)
        h->endEdit (tag);
}

int32 VST3ParameterHost::getKnobMode() const
{
    // Without a knob-mode source, the mode is circular.
    return knobMode ? knobMode() : kCircularMode;
}

} // namespace VSTGUI
