// Reads a UI description into an ordered tree: repeated keys stay, in the file's order.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct UiNode
{
    bool object = false;
    std::string text; // a string value
    std::vector<std::pair<std::string, UiNode>> members;

    // The first member of that key, or nullptr.
    const UiNode* find (const std::string& key) const;
    // The text of an object's "attributes" member of that name; "" when absent.
    std::string attr (const std::string& name) const;
    bool hasAttr (const std::string& name) const;
};

// False when the text is not JSON or holds anything but objects and strings.
bool parseUiDescription (const std::string& text, UiNode& root, std::string& error);
std::string readFile (const std::string& path);
