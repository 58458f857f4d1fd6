// The render command's parameters read from the controller's infos and value texts, typed
// settings checked against them, and the params command's listing.
#include "RenderParams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace TestHost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// A list longer than this is read as numbers between its ends.
constexpr int32 kMostListSteps = 128;
// Points at which a continuous parameter's texts are read to find the names it shows.
constexpr int kSweepPoints = 4096;
// Halvings that find the first value next to a word at an end ("off").
constexpr int kEndSearchSteps = 64;
// How close the normalized values of a typed text and its probe must be to share a unit.
constexpr double kSameValue = 1e-5;
// The most titles an unknown one is answered with.
constexpr size_t kMostSuggestions = 3;

// clang-format off
const std::vector<RenderUnit> kUnits = {
    {"Output Gain",      "dB"},
    {"Trigger Level",    "dB"},
    {"Attack Thresh",    "dB"},
    {"Release Thresh",   "dB"},
    {"Range",            "dB"},
    {"Lo-Cut Freq",      "Hz"},
    {"Hi-Cut Freq",      "Hz"},
    {"Beat Skip",        "%"},
    {"Attack Time",      "ms"},
    {"Release Time",     "ms"},
    {"Hold Open Time",   "ms"},
    {"Hold Closed Time", "ms"},
    {"Delay Att Time",   "ms"},
    {"Force Rel Time",   "ms"},
    {"Lookahead Time",   "ms"},
    {"Scroll Time",      "s"},
};
// clang-format on

std::string lower (std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
    return text;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed (const std::string& text)
{
    size_t from = 0, to = text.size();
    while (from < to && isBlank (text[from]))
        ++from;
    while (to > from && isBlank (text[to - 1]))
        --to;
    return text.substr (from, to - from);
}

std::string narrow (const TChar* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += *text < 0x80 ? static_cast<char> (*text) : '?';
    return s;
}

std::string valueText (IEditController& controller, ParamID id, double normalized)
{
    String128 text{};
    if (controller.getParamStringByValue (id, normalized, text) != kResultOk)
        return {};
    text[127] = 0;
    return narrow (text);
}

// The controller's reading of a typed text; false when it refuses it.
bool parse (IEditController& controller, ParamID id, const std::string& text, double& normalized)
{
    String128 wide{};
    for (size_t i = 0; i < text.size() && i < 127; ++i)
        wide[i] = static_cast<TChar> (static_cast<unsigned char> (text[i]));
    ParamValue value = 0.0;
    if (controller.getParamValueByString (id, wide, value) != kResultOk || !std::isfinite (value))
        return false;
    normalized = value;
    return true;
}

// A value text that is a number and nothing else, as the controller prints one.
bool isNumber (const std::string& text, double& value)
{
    if (text.empty() || (!isDigit (text.back()) && text.back() != '.'))
        return false;
    auto result =
        std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool isNumber (const std::string& text)
{
    double value = 0.0;
    return isNumber (text, value);
}

// "3/16": two whole numbers with a slash between them.
bool isFraction (const std::string& text)
{
    size_t slash = text.find ('/');
    if (slash == 0 || slash == std::string::npos || slash + 1 == text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != slash && !isDigit (text[i]))
            return false;
    return true;
}

// "-60.0" as "-60", "20.00" as "20", "0.25" as it is.
std::string withoutTrailingZeros (std::string text)
{
    if (text.find ('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

// Half a step of the last digit a number text shows: the values that read as it.
double halfStep (const std::string& text)
{
    size_t point = text.find ('.');
    auto decimals = point == std::string::npos ? 0 : static_cast<int> (text.size() - point - 1);
    return 0.5 * std::pow (10.0, -decimals);
}

// The first number of a typed text as the controller reads it (the first comma a decimal
// point, no hexadecimal), and the word right after it; false when there is none.
bool firstNumber (std::string text, double& value, std::string& word)
{
    size_t comma = text.find (',');
    if (comma != std::string::npos)
        text[comma] = '.';
    for (size_t p = 0; p < text.size(); ++p)
    {
        size_t digits = text[p] == '-' || text[p] == '+' ? p + 1 : p;
        bool starts = digits < text.size() &&
                      (isDigit (text[digits]) || (text[digits] == '.' && digits + 1 < text.size() &&
                                                  isDigit (text[digits + 1])));
        if (!starts)
            continue;
        if (text[digits] == '0' && digits + 1 < text.size() &&
            (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
            return false;
        const char* from = text.data() + (text[p] == '-' ? p : digits);
        auto result = std::from_chars (from, text.data() + text.size(), value);
        if (result.ec != std::errc())
            return false;
        size_t after = static_cast<size_t> (result.ptr - text.data());
        while (after < text.size() && isBlank (text[after]))
            ++after;
        word.clear();
        for (; after < text.size(); ++after)
        {
            char c = text[after];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%'))
                break;
            word += c;
        }
        return true;
    }
    return false;
}

// The factor the controller applies to a number followed by `word` ("s" after milliseconds is
// 1000), found by typing a value of the range with that word in each power of ten; NaN when
// none reads as the same value.
double unitFactor (IEditController& controller, const RenderParam& param, const std::string& word)
{
    if (word.empty())
        return 1.0;
    for (double at : {0.5, 0.75, 0.25})
    {
        double value = 0.0, normalized = 0.0;
        std::string shown = valueText (controller, param.id, at);
        if (!isNumber (shown, value) || value == 0.0 ||
            !parse (controller, param.id, shown, normalized))
            continue;
        for (int power : {0, 3, -3, 1, -1, 2, -2, 6, -6})
        {
            double factor = std::pow (10.0, power);
            char probe[64];
            std::snprintf (probe, sizeof probe, "%.12f ", value / factor);
            double probed = 0.0;
            if (parse (controller, param.id, probe + word, probed) &&
                std::fabs (probed - normalized) <= kSameValue)
                return factor;
        }
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Texts as they change along the range, each once.
std::vector<std::string> distinctTexts (const std::vector<std::string>& texts)
{
    std::vector<std::string> distinct;
    for (const auto& text : texts)
        if (distinct.empty() || distinct.back() != text)
            distinct.push_back (text);
    return distinct;
}

// Note values when every text but a word at either end is a fraction; list entries otherwise.
void readNames (RenderParam& param, const std::vector<std::string>& texts)
{
    size_t fractions = 0;
    bool wordsOnlyAtEnds = true;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (isFraction (texts[i]))
            ++fractions;
        else if (i != 0 && i + 1 != texts.size())
            wordsOnlyAtEnds = false;
    }
    if (fractions >= 2 && wordsOnlyAtEnds)
    {
        param.kind = RenderParam::Kind::kNoteValue;
        if (!isFraction (texts.front()))
            param.lowWord = texts.front();
        if (!isFraction (texts.back()))
            param.highWord = texts.back();
        for (const auto& text : texts)
            if (isFraction (text))
                param.entries.push_back (text);
    }
    else
    {
        param.kind = RenderParam::Kind::kChoice;
        param.entries = texts;
    }
}

// The text next to an end that shows a word: halving towards it while a number still shows.
std::string numberNextTo (IEditController& controller, ParamID id, double end, double inside)
{
    for (int i = 0; i < kEndSearchSteps; ++i)
    {
        double middle = 0.5 * (end + inside);
        if (isNumber (valueText (controller, id, middle)))
            inside = middle;
        else
            end = middle;
    }
    return valueText (controller, id, inside);
}

void readNumbers (IEditController& controller, RenderParam& param)
{
    std::string low = valueText (controller, param.id, 0.0);
    std::string high = valueText (controller, param.id, 1.0);
    if (!isNumber (low))
    {
        param.lowWord = low;
        low = numberNextTo (controller, param.id, 0.0, 0.5);
    }
    if (!isNumber (high))
    {
        param.highWord = high;
        high = numberNextTo (controller, param.id, 1.0, 0.5);
    }
    isNumber (low, param.lowValue);
    isNumber (high, param.highValue);
    param.lowSlack = halfStep (low);
    param.highSlack = halfStep (high);
    param.low = withoutTrailingZeros (low);
    param.high = withoutTrailingZeros (high);
    for (const RenderUnit& unit : kUnits)
        if (param.title == unit.title)
            param.unit = unit.unit;
}

std::string joined (const std::vector<std::string>& items, const char* between, const char* last)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : between) + items[i];
    return text;
}

// ", or off" for the words at the ends.
std::string orWords (const RenderParam& param)
{
    std::vector<std::string> words;
    for (const std::string* word : {&param.lowWord, &param.highWord})
        if (!word->empty() && std::find (words.begin(), words.end(), *word) == words.end())
            words.push_back (*word);
    return words.empty() ? std::string() : ", or " + joined (words, ", ", " or ");
}

// Edits between two texts (a swap of neighbours counts one), in lower case.
size_t distance (const std::string& typed, const std::string& title)
{
    const std::string a = lower (typed), b = lower (title);
    std::vector<std::vector<size_t>> d (a.size() + 1, std::vector<size_t> (b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
        {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min ({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min (d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

const std::vector<RenderUnit>& renderUnits()
{
    return kUnits;
}

std::vector<RenderParam> readRenderParams (IEditController& controller)
{
    std::vector<RenderParam> params;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo (i, info) != kResultOk)
            continue;
        RenderParam param;
        param.id = info.id;
        param.title = narrow (info.title);
        param.readOnly = (info.flags & ParameterInfo::kIsReadOnly) != 0;
        if (param.readOnly)
        {
            params.push_back (param);
            continue;
        }
        if (info.stepCount > 0 && info.stepCount <= kMostListSteps)
        {
            std::vector<std::string> texts;
            for (int32 k = 0; k <= info.stepCount; ++k)
                texts.push_back (valueText (controller, info.id, double (k) / info.stepCount));
            readNames (param, texts);
        }
        else if (isNumber (valueText (controller, info.id, 0.5)))
            readNumbers (controller, param);
        else
        {
            std::vector<std::string> texts;
            for (int k = 0; k <= kSweepPoints; ++k)
                texts.push_back (valueText (controller, info.id, double (k) / kSweepPoints));
            readNames (param, distinctTexts (texts));
        }
        std::string shown = valueText (controller, info.id, info.defaultNormalizedValue);
        param.defaultText =
            param.kind == RenderParam::Kind::kNumber && isNumber (shown)
                ? withoutTrailingZeros (shown) + (param.unit.empty() ? "" : " " + param.unit)
                : shown;
        params.push_back (param);
    }
    return params;
}

std::string acceptedValues (const RenderParam& param)
{
    switch (param.kind)
    {
    case RenderParam::Kind::kNumber:
        return param.low + " to " + param.high + (param.unit.empty() ? "" : " " + param.unit) +
               orWords (param);
    case RenderParam::Kind::kNoteValue:
        return param.entries.front() + " \u2026 " + param.entries.back() + orWords (param);
    case RenderParam::Kind::kChoice:
        // A switch reads as one says it.
        if (param.entries == std::vector<std::string>{"No", "Yes"})
            return "Yes or No";
        return joined (param.entries, ", ", " or ");
    }
    return {};
}

const RenderParam* findRenderParam (const std::vector<RenderParam>& params,
                                    const std::string& title, std::string& error)
{
    for (const RenderParam& param : params)
        if (lower (param.title) == lower (title))
            return &param;

    // The nearest titles: a few edits away, or one the start of the other.
    std::vector<std::pair<size_t, const RenderParam*>> near;
    const size_t most = std::max<size_t> (2, title.size() / 3);
    for (const RenderParam& param : params)
    {
        if (param.readOnly)
            continue;
        size_t edits = distance (title, param.title);
        std::string a = lower (title), b = lower (param.title);
        bool starts = !a.empty() && (b.rfind (a, 0) == 0 || a.rfind (b, 0) == 0);
        if (edits <= most || starts)
            near.emplace_back (edits, &param);
    }
    std::stable_sort (near.begin(), near.end(),
                      [] (const auto& x, const auto& y) { return x.first < y.first; });
    if (near.size() > kMostSuggestions)
        near.resize (kMostSuggestions);
    std::vector<std::string> quoted;
    for (const auto& entry : near)
        quoted.push_back ("\"" + entry.second->title + "\"");
    error = "unknown parameter \"" + title + "\"";
    if (!quoted.empty())
        error += "; did you mean " + joined (quoted, ", ", " or ") + "?";
    error += " (klarvine-host params lists them all)";
    return nullptr;
}

bool readRenderSetting (IEditController& controller, const RenderParam& param,
                        const std::string& text, double& normalized, std::string& error)
{
    const std::string accepted = " (" + acceptedValues (param) + ")";
    const std::string typed = trimmed (text);
    double value = 0.0;
    bool read = parse (controller, param.id, text, value);

    switch (param.kind)
    {
    case RenderParam::Kind::kChoice:
        if (!read || value < 0.0 || value > 1.0)
        {
            error = "cannot read \"" + text + "\" as a value of \"" + param.title + "\"" + accepted;
            return false;
        }
        break;
    case RenderParam::Kind::kNoteValue:
    {
        bool named = typed == param.lowWord || typed == param.highWord ||
                     typed.find ('/') != std::string::npos;
        double number = 0.0;
        std::string word;
        // A bare number is an index into the list; it must name one of its texts.
        auto count = static_cast<double> (param.entries.size() + (param.lowWord.empty() ? 0 : 1) +
                                          (param.highWord.empty() ? 0 : 1));
        bool indexOutside = read && !named && firstNumber (text, number, word) &&
                            !(number >= 0.0 && number < count);
        if (!read && !named)
        {
            error = "cannot read \"" + text + "\" as a value of \"" + param.title + "\"" + accepted;
            return false;
        }
        if (!read || indexOutside)
        {
            error = "\"" + text + "\" is not a note value of \"" + param.title + "\"" + accepted;
            return false;
        }
        break;
    }
    case RenderParam::Kind::kNumber:
    {
        if (!read)
        {
            error = "cannot read \"" + text + "\" as a value of \"" + param.title + "\"" + accepted;
            return false;
        }
        if (typed == param.lowWord || typed == param.highWord)
            break;
        // The typed number in the unit of the range, checked here: the controller may answer
        // a value beyond the range with its end.
        double number = 0.0;
        std::string word;
        double factor = firstNumber (text, number, word) ? unitFactor (controller, param, word)
                                                         : std::numeric_limits<double>::quiet_NaN();
        bool outside = std::isnan (factor)
                           ? value < 0.0 || value > 1.0
                           : number * factor < param.lowValue - param.lowSlack ||
                                 number * factor > param.highValue + param.highSlack;
        if (outside)
        {
            error = "\"" + text + "\" is out of range for \"" + param.title + "\"" + accepted;
            return false;
        }
        break;
    }
    }
    normalized = std::clamp (value, 0.0, 1.0);
    return true;
}

std::string listRenderParams (const std::vector<RenderParam>& params)
{
    struct Row
    {
        std::string title, range, defaultText, words;
    };
    std::vector<Row> rows{{"Title", "Range", "Default", "Words"}};
    for (const RenderParam& param : params)
    {
        if (param.readOnly)
            continue;
        Row row{param.title, acceptedValues (param), param.defaultText, {}};
        std::vector<std::string> words;
        for (const std::string* word : {&param.lowWord, &param.highWord})
            if (!word->empty())
                words.push_back ("\"" + *word + "\"");
        if (param.kind == RenderParam::Kind::kNoteValue)
        {
            // Every note value, as the range gives only its ends.
            row.range = param.entries.front() + " \u2026 " + param.entries.back();
            words.push_back ("note values " + joined (param.entries, " ", " "));
        }
        if (param.kind == RenderParam::Kind::kNumber)
            row.range =
                param.low + " to " + param.high + (param.unit.empty() ? "" : " " + param.unit);
        if (param.kind == RenderParam::Kind::kChoice)
            for (const auto& entry : param.entries)
                words.push_back ("\"" + entry + "\"");
        row.words = joined (words, ", ", ", ");
        rows.push_back (row);
    }
    // Columns as wide as their widest text; the ellipsis is one column in three bytes.
    auto width = [] (const std::string& text) {
        return text.size() -
               2 * static_cast<size_t> (std::count (text.begin(), text.end(), '\xE2'));
    };
    size_t titleWidth = 0, rangeWidth = 0, defaultWidth = 0;
    for (const Row& row : rows)
    {
        titleWidth = std::max (titleWidth, width (row.title));
        rangeWidth = std::max (rangeWidth, width (row.range));
        defaultWidth = std::max (defaultWidth, width (row.defaultText));
    }
    auto padded = [&] (const std::string& text, size_t to)
    { return text + std::string (to + 2 - width (text), ' '); };
    std::string out = "What render --set \"Title=value\" takes, a parameter a line (titles in any "
                      "case; a number may carry its unit, such as \"5 kHz\" or \"1 s\"):\n";
    for (const Row& row : rows)
    {
        std::string line = padded (row.title, titleWidth) + padded (row.range, rangeWidth) +
                           (row.words.empty() ? row.defaultText
                                              : padded (row.defaultText, defaultWidth) + row.words);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

} // namespace TestHost
