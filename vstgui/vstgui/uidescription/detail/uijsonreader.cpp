// A streaming parse (nlohmann's SAX interface), so repeated keys keep their order instead of
// collapsing as they do in a document parse.
#include "uijsonreader.h"

#include <nlohmann/json.hpp>

namespace VSTGUI
{
namespace Detail
{

namespace
{

// Turns SAX events into a UINode tree using a stack of open objects. Any callback that returns
// false ends the parse, and only the first failure reason is kept.
class Builder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    Builder (UINode& r, const UIJsonLimits& l) : root (r), limits (l) {}

    // Only objects and strings are accepted, so any other value rejects the whole description.
    bool null() override { return fail ("a value that is not a string"); }
    bool boolean (bool) override { return fail ("a value that is not a string"); }
    bool number_integer (number_integer_t) override
    {
        return fail ("a value that is not a string");
    }
    bool number_unsigned (number_unsigned_t) override
    {
        return fail ("a value that is not a string");
    }
    bool number_float (number_float_t, const string_t&) override
    {
        return fail ("a value that is not a string");
    }
    bool binary (binary_t&) override { return fail ("a value that is not a string"); }
    bool start_array (std::size_t) override { return fail ("an array"); }
    bool end_array() override { return fail ("an array"); }

    // A string becomes a new member of the innermost open object, under the key that is pending.
    bool string (string_t& val) override
    {
        UINode* n = place();
        if (!n)
            return false;
        n->value = std::move (val);
        return true;
    }

    // Depth is checked before anything is placed: with maxDepth 64, the 65th nested object fails.
    // The first top-level object fills root; a second one is refused because started is already
    // set.
    bool start_object (std::size_t) override
    {
        if (stack.size() >= limits.maxDepth)
            return fail ("nesting too deep");
        UINode* n = stack.empty() ? (started ? nullptr : &root) : place();
        if (!n)
            return fail ("more than one top-level value");
        started = true;
        n->isObject = true;
        stack.push_back (n);
        return true;
    }

    bool key (string_t& val) override
    {
        if (stack.empty())
            return fail ("a key outside an object");
        // The key is held until its value arrives; place() consumes it and clears it.
        pendingKey = std::move (val);
        return true;
    }

    bool end_object() override
    {
        if (stack.empty())
            return fail ("unbalanced object");
        stack.pop_back();
        return true;
    }

    bool parse_error (std::size_t position, const std::string&,
                      const nlohmann::detail::exception&) override
    {
        return fail ("malformed JSON at byte " + std::to_string (position));
    }

    std::string error;

private:
    // Appends a member to the innermost open object. A string at the top level fails here because
    // no object is open.
    UINode* place()
    {
        if (stack.empty())
        {
            fail ("the top level is not an object");
            return nullptr;
        }
        // Counts every string and nested object, but not root. With maxNodes 1 << 20, the
        // 1,048,577th entry fails.
        if (++nodes > limits.maxNodes)
        {
            fail ("too many entries");
            return nullptr;
        }
        auto& members = stack.back()->members;
        // A repeated key is appended as another member, never merged with the earlier one.
        members.emplace_back (std::move (pendingKey), UINode{});
        pendingKey.clear();
        return &members.back().second;
    }

    bool fail (const std::string& why)
    {
        if (error.empty())
            error = why;
        return false;
    }

    UINode& root;
    const UIJsonLimits& limits;
    // Pointers stay valid: a member vector only grows while its object is the innermost open one.
    std::vector<UINode*> stack;
    std::string pendingKey;
    std::size_t nodes{0};
    bool started{false};
};

} // namespace

bool readUIJson (const char* data, std::size_t size, UINode& root, std::string& error,
                 const UIJsonLimits& limits)
{
    // Root and error are reset first, so an early return never leaves a stale tree or message
    // behind.
    root = UINode{};
    error.clear();
    if (!data || size == 0)
    {
        error = "empty description";
        return false;
    }
    if (size > limits.maxBytes)
    {
        error = "description too large";
        return false;
    }
    Builder builder (root, limits);
    bool ok = false;
    try
    {
        // sax_parse returns false as soon as any callback, including parse_error, returns false.
        ok = nlohmann::json::sax_parse (data, data + size, &builder);
    }
    catch (const std::exception& e)
    {
        // An exception from the parse counts as a failure. Its message is used only if no reason
        // has been recorded yet.
        ok = false;
        if (builder.error.empty())
            builder.error = e.what();
    }
    // Success also requires that the top-level value was an object.
    if (!ok || !root.isObject)
    {
        error = builder.error.empty() ? "malformed JSON" : builder.error;
        // Clears any partly built tree, so the caller never sees half a description.
        root = UINode{};
        return false;
    }
    return true;
}

} // namespace Detail
} // namespace VSTGUI
