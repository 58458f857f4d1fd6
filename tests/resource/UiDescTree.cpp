// A SAX reader over nlohmann's parser: its document type would drop the repeated keys.
#include "UiDescTree.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace
{

// Builds a UiNode tree from SAX events. The stack holds the objects that are open, innermost last,
// so each value lands in the member that the preceding key appended. Only the innermost object
// gains members, so the pointers held for its ancestors stay valid. Any event other than an object
// or a string returns false, which stops the parse.
class Builder : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit Builder (UiNode& top) : root (top) {}

    bool null() override { return refuse ("null"); }
    bool boolean (bool) override { return refuse ("a boolean"); }
    bool number_integer (number_integer_t) override { return refuse ("a number"); }
    bool number_unsigned (number_unsigned_t) override { return refuse ("a number"); }
    bool number_float (number_float_t, const string_t&) override { return refuse ("a number"); }
    bool binary (binary_t&) override { return refuse ("binary data"); }
    bool start_array (std::size_t) override { return refuse ("an array"); }
    bool end_array() override { return false; }

    bool string (string_t& value) override
    {
        if (stack.empty())
            return refuse ("a bare string");
        // Fills the member that the preceding key created in the innermost open object.
        UiNode& node = stack.back()->members.back().second;
        node.text = value;
        return true;
    }
    bool start_object (std::size_t) override
    {
        // The outermost object becomes the root itself; a nested one fills the value of the member
        // just keyed.
        UiNode* node = stack.empty() ? &root : &stack.back()->members.back().second;
        node->object = true;
        stack.push_back (node);
        return true;
    }
    bool key (string_t& k) override
    {
        // Appending rather than looking the key up keeps repeated keys, in the order they appear.
        stack.back()->members.emplace_back (k, UiNode{});
        return true;
    }
    bool end_object() override
    {
        stack.pop_back();
        return true;
    }
    bool parse_error (std::size_t, const std::string&,
                      const nlohmann::detail::exception& e) override
    {
        error = e.what();
        return false;
    }

    std::string error;

private:
    bool refuse (const char* what)
    {
        error = std::string ("unexpected ") + what;
        return false;
    }

    UiNode& root;
    std::vector<UiNode*> stack;
};

} // namespace

// Returns the first match, so for a repeated key the later members are reached only by iterating
// members.
const UiNode* UiNode::find (const std::string& key) const
{
    for (const auto& [k, v] : members)
        if (k == key)
            return &v;
    return nullptr;
}

// Returns "" both when the attribute is absent and when it is empty; hasAttr tells these apart.
std::string UiNode::attr (const std::string& name) const
{
    const UiNode* attrs = find ("attributes");
    const UiNode* value = attrs ? attrs->find (name) : nullptr;
    return value ? value->text : std::string();
}

bool UiNode::hasAttr (const std::string& name) const
{
    const UiNode* attrs = find ("attributes");
    return attrs && attrs->find (name);
}

bool parseUiDescription (const std::string& text, UiNode& root, std::string& error)
{
    Builder builder (root);
    // The error is copied even on success, when it stays empty.
    const bool ok = nlohmann::json::sax_parse (text, &builder);
    error = builder.error;
    return ok;
}

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    // An unreadable path gives an empty string, which then fails to parse.
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}
