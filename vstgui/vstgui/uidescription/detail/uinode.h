// The UI description as read: objects keep their members in file order, repeated keys included.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{
namespace Detail
{

struct UINode
{
    bool isObject{false};
    std::string value;                                   // for a string
    std::vector<std::pair<std::string, UINode>> members; // for an object, in order

    // The first member of that name, or null.
    const UINode* find (const std::string& key) const
    {
        for (auto& m : members)
            if (m.first == key)
                return &m.second;
        return nullptr;
    }
};

} // namespace Detail
} // namespace VSTGUI
