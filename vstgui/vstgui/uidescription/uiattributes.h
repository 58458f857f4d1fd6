// Stand-in for VSTGUI's UIAttributes: a view's attributes as the description gives them, in order.
#pragma once

#include "../lib/crect.h"
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{

class UIAttributes
{
public:
    void setAttribute (const std::string& name, const std::string& value);
    bool hasAttribute (const std::string& name) const
    {
        return getAttributeValue (name) != nullptr;
    }
    const std::string* getAttributeValue (const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return items; }

    // Typed reads; false (and the out value untouched) when absent or not of that kind.
    bool getPointAttribute (const std::string& name, CPoint& p) const; // "x, y"
    bool getDoubleAttribute (const std::string& name, double& d) const;
    bool getIntegerAttribute (const std::string& name, int32& i) const;
    bool getBooleanAttribute (const std::string& name, bool& b) const; // "true" or "false"
    bool getStringArrayAttribute (const std::string& name,
                                  std::vector<std::string>& list) const; // "a,b"

    static bool parseDouble (const std::string& s, double& d);
    static bool parsePoint (const std::string& s, CPoint& p);

private:
    std::vector<std::pair<std::string, std::string>> items;
};

} // namespace VSTGUI
