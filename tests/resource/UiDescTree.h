// Reads a UI description into an ordered tree: repeated keys stay, in the file's order.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct UiNode
{
    struct Member;

    bool object = false;
    std::string text; // a string value
    std::vector<Member> members;

    // The first member of that key, or nullptr.
    const UiNode* find (const std::string& key) const;
    // The text of an object's "attributes" member of that name; "" when absent.
    std::string attr (const std::string& name) const;
    bool hasAttr (const std::string& name) const;
};

// A key and its value: a type of its own, since a std::pair of the node inside the node would
// hold a type that is not yet complete.
struct UiNode::Member
{
    Member (std::string key, UiNode node) : first (std::move (key)), second (std::move (node)) {}

    std::string first;
    UiNode second;
};

// False when the text is not JSON or holds anything but objects and strings.
bool parseUiDescription (const std::string& text, UiNode& root, std::string& error);
std::string readFile (const std::string& path);
