// Attribute values: numbers, points, booleans and lists, all given as strings.
#include "uiattributes.h"
#include "../lib/numbertext.h"

#include <limits>

namespace VSTGUI
{

namespace
{
// Strips spaces, tabs, CR and LF from both ends. A string that is all whitespace becomes empty.
std::string trim (const std::string& s)
{
    const auto b = s.find_first_not_of (" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of (" \t\r\n");
    return s.substr (b, e - b + 1);
}
} // namespace

// An existing name gets its value replaced in place and keeps its position; a new name is
// appended. For a repeated name, the last value wins.
void UIAttributes::setAttribute (const std::string& name, const std::string& value)
{
    for (auto& i : items)
        if (i.first == name)
        {
            i.second = value;
            return;
        }
    items.emplace_back (name, value);
}

const std::string* UIAttributes::getAttributeValue (const std::string& name) const
{
    for (auto& i : items)
        if (i.first == name)
            return &i.second;
    return nullptr;
}

bool UIAttributes::parseDouble (const std::string& in, double& d)
{
    const std::string s = trim (in);
    // The length limit of 64 applies after trimming.
    if (s.empty() || s.size() > 64)
        return false;
    // Plain decimal numbers only: no hexadecimal, no "inf" or "nan".
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // Read without the C locale: under a host's decimal comma "0.025" would stop at the point.
    return readNumber (s, d);
}

bool UIAttributes::parsePoint (const std::string& s, CPoint& p)
{
    // Splits at the first comma, so "10, 20" gives (10, 20). In "1,2,3" the y part "2,3" contains
    // a comma, which parseDouble refuses.
    const auto comma = s.find (',');
    if (comma == std::string::npos)
        return false;
    double x, y;
    if (!parseDouble (s.substr (0, comma), x) || !parseDouble (s.substr (comma + 1), y))
        return false;
    p = CPoint (x, y);
    return true;
}

bool UIAttributes::getPointAttribute (const std::string& name, CPoint& p) const
{
    const std::string* v = getAttributeValue (name);
    return v && parsePoint (*v, p);
}

bool UIAttributes::getDoubleAttribute (const std::string& name, double& d) const
{
    const std::string* v = getAttributeValue (name);
    return v && parseDouble (*v, d);
}

bool UIAttributes::getIntegerAttribute (const std::string& name, int32& i) const
{
    double d;
    // The range check comes before the cast. The cast then truncates toward zero: "3.7" gives 3
    // and "-3.7" gives -3.
    if (!getDoubleAttribute (name, d) || d < std::numeric_limits<int32>::min() ||
        d > std::numeric_limits<int32>::max())
        return false;
    i = static_cast<int32> (d);
    return true;
}

bool UIAttributes::getBooleanAttribute (const std::string& name, bool& b) const
{
    const std::string* v = getAttributeValue (name);
    if (!v)
        return false;
    // Only exact, case-sensitive matches count, with no trimming, so " true" and "True" both fail.
    if (*v == "true")
        b = true;
    else if (*v == "false")
        b = false;
    else
        return false;
    return true;
}

bool UIAttributes::getStringArrayAttribute (const std::string& name,
                                            std::vector<std::string>& list) const
{
    const std::string* v = getAttributeValue (name);
    if (!v)
        return false;
    // The list is cleared only when the attribute exists. Items are trimmed and empty ones
    // dropped, so "a, ,b," gives {a, b}.
    list.clear();
    std::size_t start = 0;
    // When the text ends in a comma, start reaches size(). The last substr then gives an empty
    // item, which is dropped, and find returns npos, which ends the loop.
    while (start <= v->size())
    {
        const auto comma = v->find (',', start);
        const std::string item = trim (
            v->substr (start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty())
            list.push_back (item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

} // namespace VSTGUI
