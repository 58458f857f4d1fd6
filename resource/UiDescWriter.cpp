// The description's text: version, bitmaps, control tags, then every template with its children
// in drawing order. A "children" object repeats its keys (one per child, named by class).
#include "UiDescWriter.h"

#include "BitmapTable.h"
#include "ControlTags.h"
#include "EditorLayout.h"
#include "ViewKinds.h"

#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace Resource
{
namespace
{

using Attributes = std::map<std::string, std::string>; // written sorted by name

std::string quoted (std::string_view text)
{
    std::string out = "\"";
    for (char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast to unsigned char keeps bytes 0x80 and above, which are negative as plain
            // char, from being taken for control bytes.
            if (static_cast<unsigned char> (c) < 0x20)
            {
                char escape[8];
                std::snprintf (escape, sizeof escape, "\\u%04x", c);
                out += escape;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

// Gives the "x, y" form used for origin and size, so {12, 40} becomes "12, 40".
std::string pair (Point p)
{
    return std::to_string (p.x) + ", " + std::to_string (p.y);
}

// Nested objects with one member per line, tab-indented.
class JsonText
{
public:
    // Pushes a new level that has no members yet, so the first member inside it gets no leading
    // comma.
    void open (std::string_view key)
    {
        member (key);
        text += "{";
        first.push_back (true);
    }
    // An object with no members closes as "{}" on the same line. Otherwise the level is popped
    // first, so the closing brace sits one tab shallower than its members.
    void close()
    {
        bool wasEmpty = first.back();
        first.pop_back();
        if (!wasEmpty)
            newline();
        text += "}";
    }
    void value (std::string_view key, std::string_view v)
    {
        member (key);
        text += quoted (v);
    }
    // Moves the text out, so it can be called only once, after every level is closed.
    std::string finish()
    {
        text += "\n";
        return std::move (text);
    }
    // Opens the unnamed outer object. It must come before any open or value, because member reads
    // first.back().
    void begin()
    {
        text += "{";
        first.push_back (true);
    }

private:
    void newline()
    {
        text += "\n";
        text.append (first.size(), '\t');
    }
    // Adds a comma if the object already has a member, then starts a new line indented by the
    // depth. A second member at depth 2 starts with ",\n\t\t".
    void member (std::string_view key)
    {
        if (!first.back())
            text += ",";
        first.back() = false;
        newline();
        text += quoted (key) + ": ";
    }

    std::string text;
    // One entry per open object. Each entry stays true until that object's first member is
    // written.
    std::vector<bool> first;
};

// Later entries overwrite earlier ones of the same name, so the order of calls decides which value
// wins.
void putAll (Attributes& attrs, std::span<const Attribute> list)
{
    for (const auto& a : list)
        attrs[a.name] = a.value;
}

// Layers are applied in this order: common, the class's, the kind's own, then the row's values.
// Each layer overrides the ones before it, so a pattern field ends with "wants-focus" set to
// "true" even though the common list says "false".
Attributes viewAttributes (const ViewRow& row, const std::string& tag, Point origin)
{
    const ViewKindRow& kind = viewKind (row.kind);
    Attributes attrs;
    putAll (attrs, commonAttributes());
    putAll (attrs, kind.classAttributes);
    putAll (attrs, kind.ownAttributes);
    attrs["class"] = kind.className;
    attrs["origin"] = pair (origin);
    attrs["size"] = pair (row.size);
    if (row.bitmap)
        attrs["bitmap"] = row.bitmap;
    if (row.bitmap2 && kind.bitmap2Attribute)
        attrs[kind.bitmap2Attribute] = row.bitmap2;
    if (row.wheel)
        attrs["wheel-inc-value"] = row.wheel;
    if (row.tooltip)
        attrs["tooltip"] = row.tooltip;
    switch (row.kind)
    {
    case ViewKind::kSwitch:
        // For a switch, the tag names the control that picks the shown template; the switch gets
        // no control-tag of its own.
        attrs["template-names"] = row.templates;
        attrs["template-switch-control"] = tag;
        attrs["animation-time"] = std::to_string (row.fadeMs);
        break;
    case ViewKind::kContainer:
        // If no template has this name, mouse-enabled keeps the value from the common list.
        attrs["template"] = row.templates;
        // A reference keeps its template's mouse setting.
        for (const auto& t : templateTable())
            if (std::string_view (t.name) == row.templates)
                attrs["mouse-enabled"] = t.mouse ? "true" : "false";
        break;
    default:
        // A row without a tag gets no control-tag attribute at all.
        if (!tag.empty())
            attrs["control-tag"] = tag;
        break;
    }
    return attrs;
}

void writeAttributes (JsonText& json, const Attributes& attrs)
{
    json.open ("attributes");
    for (const auto& [name, value] : attrs)
        json.value (name, value);
    json.close();
}

void writeView (JsonText& json, const ViewRow& row, const std::string& tag, Point origin)
{
    const Attributes attrs = viewAttributes (row, tag, origin);
    // The child is keyed by its class name, so siblings of the same class repeat the key inside
    // "children".
    json.open (attrs.at ("class"));
    writeAttributes (json, attrs);
    json.close();
}

void writeTemplate (JsonText& json, const TemplateRow& t)
{
    json.open (t.name);
    Attributes attrs;
    putAll (attrs, commonAttributes());
    attrs["class"] = "CViewContainer";
    attrs["origin"] = "0, 0";
    attrs["size"] = pair (t.size);
    attrs["background-color"] = "~ TransparentCColor";
    attrs["mouse-enabled"] = t.mouse ? "true" : "false";
    if (t.background)
        attrs["bitmap"] = t.background;
    // Only the template named "view" gets minSize and maxSize, both equal to its size.
    if (std::string_view (t.name) == "view")
        attrs["minSize"] = attrs["maxSize"] = pair (t.size);
    writeAttributes (json, attrs);

    json.open ("children");
    // Children are written column by column. Each row's tag is a printf format that takes the
    // column index, and its x grows by that index, so column 3 moves a child 3 units right.
    if (t.columns > 0)
    {
        for (int c = 0; c < t.columns; ++c)
            for (const auto& row : t.children)
            {
                char tag[32];
                // Tags longer than 31 characters are cut short by snprintf.
                std::snprintf (tag, sizeof tag, row.tag, c);
                writeView (json, row, tag, {row.origin.x + c, row.origin.y});
            }
    }
    else
    {
        for (const auto& row : t.children)
            writeView (json, row, row.tag ? row.tag : "", row.origin);
    }
    // The first close ends "children", the second ends the template's own object.
    json.close();
    json.close();
}

} // namespace

// Writes the version, bitmaps, control tags and templates, in that order. Each bitmap gets two
// entries: its plain name, and its name with "#2x" plus a scale factor of 2.
std::string writeUiDescription()
{
    JsonText json;
    json.begin();
    json.open ("vstgui-ui-description");
    json.value ("version", "1");

    json.open ("bitmaps");
    for (const auto& b : bitmapTable())
    {
        json.open (b.name);
        json.value ("path", bitmapFile (b, 1));
        json.close();
        json.open (std::string (b.name) + "#2x");
        json.value ("path", bitmapFile (b, 2));
        json.value ("scale-factor", "2");
        json.close();
    }
    json.close();

    json.open ("control-tags");
    for (const auto& [key, tag] : controlTags())
        json.value (key, std::to_string (tag));
    json.close();

    json.open ("templates");
    for (const auto& t : templateTable())
        writeTemplate (json, t);
    json.close();

    // These close the description object and then the outer object; finish adds the final newline.
    json.close();
    json.close();
    return json.finish();
}

} // namespace Resource
