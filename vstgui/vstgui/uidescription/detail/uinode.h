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
    struct Member;

    bool isObject{false};
    std::string value;           // for a string
    std::vector<Member> members; // for an object, in order

    // The first member of that name, or null.
    const UINode* find (const std::string& key) const;
};

// A key and its value. A type of its own: a std::pair of UINode inside UINode would hold a type
// that is not yet complete, which the standard library does not promise to accept.
struct UINode::Member
{
    Member (std::string key, UINode node) : first (std::move (key)), second (std::move (node)) {}

    std::string first;
    UINode second;
};

inline const UINode* UINode::find (const std::string& key) const
{
    for (auto& m : members)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

} // namespace Detail
} // namespace VSTGUI
