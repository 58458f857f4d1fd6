// Reading the description's sections and building view trees from its templates.
#include "uidescription.h"
#include "../lib/controls/ccontrol.h"
#include "../lib/cviewcontainer.h"
#include "../lib/platform/platformfiles.h"
#include "../lib/platform/platformresources.h"
#include "detail/uijsonreader.h"
#include "icontroller.h"
#include "uiviewfactory.h"
#include "uiviewswitchcontainer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace VSTGUI
{

using Detail::UINode;

namespace
{

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Returns -1 for any character that is not a hex digit, which makes the colour parse fail.
    return -1;
}

bool parseTag (const std::string& s, int32& tag)
{
    // At most 10 characters including the sign. So "-2147483648" (11 characters) is refused, while
    // "2147483648" passes the length check but fails the range check. Ten digits always fit in
    // int64_t.
    if (s.empty() || s.size() > 10)
        return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i)
    {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-')
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    tag = static_cast<int32> (v);
    return true;
}

// Reads an "attributes" object; false when it holds anything but strings.
bool readAttributes (const UINode* node, UIAttributes& out)
{
    // A missing "attributes" member is accepted and adds nothing.
    if (!node)
        return true;
    if (!node->isObject)
        return false;
    // A repeated key goes through setAttribute, so the last value wins, at the position of the
    // first.
    for (auto& m : node->members)
    {
        if (m.second.isObject)
            return false;
        out.setAttribute (m.first, m.second.value);
    }
    return true;
}

} // namespace

// Stock names are tried first. Otherwise the text must be "#RRGGBB" or "#RRGGBBAA", in hex of
// either case, and alpha defaults to 255. So "#ff8000" gives (255,128,0,255) and "#FF800080" gives
// (255,128,0,128).
bool parseColorValue (const std::string& text, CColor& color)
{
    static const std::pair<const char*, CColor> stock[] = {
        {"~ TransparentCColor", kTransparentCColor},
        {"~ BlackCColor", kBlackCColor},
        {"~ WhiteCColor", kWhiteCColor},
        {"~ GreyCColor", kGreyCColor},
        {"~ RedCColor", kRedCColor},
        {"~ GreenCColor", kGreenCColor},
        {"~ BlueCColor", kBlueCColor},
    };
    for (auto& s : stock)
        if (text == s.first)
        {
            color = s.second;
            return true;
        }
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    uint8_t c[4] = {0, 0, 0, 255};
    const std::size_t components = (text.size() - 1) / 2;
    for (std::size_t i = 0; i < components; ++i)
    {
        const int hi = hexDigit (text[1 + 2 * i]), lo = hexDigit (text[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return false;
        c[i] = static_cast<uint8_t> (hi * 16 + lo);
    }
    color = CColor (c[0], c[1], c[2], c[3]);
    return true;
}

// State for one createView call: the factory that applies attributes, the chain of templates being
// expanded (used to catch a template that refers to itself), the view count checked against
// kMaxViews, and the failure flag.
struct UIDescription::Build
{
    UIViewFactory factory;
    std::vector<std::string> templateStack;
    std::size_t views{0};
    bool failed{false};
};

UIDescription::UIDescription() = default;
UIDescription::~UIDescription() = default;

bool UIDescription::parseFile (const std::string& path)
{
    std::string data;
    // The file may be at most the JSON reader's byte limit.
    if (!readDescriptionFile (path, Detail::UIJsonLimits{}.maxBytes, data, error))
        return false;
    return parse (data.data(), data.size());
}

bool UIDescription::parse (const char* data, std::size_t size)
{
    // All earlier state is dropped before parsing. On failure it is dropped again, so no partial
    // description remains and createView returns null.
    root = std::make_unique<UINode>();
    controlTags.clear();
    colors.clear();
    bitmapEntries.clear();
    bitmapCache.clear();
    templates.clear();
    templateOrder.clear();
    if (!Detail::readUIJson (data, size, *root, error) || !load())
    {
        root.reset();
        controlTags.clear();
        colors.clear();
        bitmapEntries.clear();
        templates.clear();
        templateOrder.clear();
        return false;
    }
    return true;
}

bool UIDescription::load()
{
    // Each of the four sections may be missing, but any that is present must be an object.
    const UINode* desc = root->find ("vstgui-ui-description");
    if (!desc || !desc->isObject)
    {
        error = "no \"vstgui-ui-description\" object";
        return false;
    }
    auto section = [&] (const char* name, const UINode*& out)
    {
        out = desc->find (name);
        if (out && !out->isObject)
        {
            error = std::string ("section \"") + name + "\" is not an object";
            return false;
        }
        return true;
    };
    const UINode *bitmaps, *colorsNode, *tags, *tmpl;
    if (!section ("bitmaps", bitmaps) || !section ("colors", colorsNode) ||
        !section ("control-tags", tags) || !section ("templates", tmpl))
        return false;
    if (bitmaps)
        for (auto& [name, entry] : bitmaps->members)
        {
            if (!entry.isObject)
            {
                error = "bitmap \"" + name + "\" is not an object";
                return false;
            }
            const UINode* path = entry.find ("path");
            if (path && path->isObject)
            {
                error = "bitmap \"" + name + "\" has a path that is not a string";
                return false;
            }
            // A name such as "knob#2x" is stored under the base "knob" at scale 2. Any other
            // suffix after '#' keeps scale 1 but is still cut from the name. A "scale-factor"
            // member overrides the scale and must be between 1 and 4.
            std::string base = name;
            double scale = 1.;
            if (const auto hash = name.find ('#'); hash != std::string::npos)
            {
                base = name.substr (0, hash);
                if (name.substr (hash) == "#2x")
                    scale = 2.;
            }
            if (const UINode* sf = entry.find ("scale-factor"))
            {
                double d;
                if (sf->isObject || !UIAttributes::parseDouble (sf->value, d) || d < 1. || d > 4.)
                {
                    error = "bitmap \"" + name + "\" has a bad scale factor";
                    return false;
                }
                scale = d;
            }
            // Entries without a path, or with an empty one, are dropped. Several entries with the
            // same base collect files at different scales under one name.
            if (path && !path->value.empty())
                bitmapEntries[base].push_back ({path->value, scale});
        }
    if (colorsNode)
        for (auto& [name, value] : colorsNode->members)
        {
            CColor c;
            if (value.isObject)
            {
                error = "colour \"" + name + "\" is not a string";
                return false;
            }
            // A colour that does not parse is skipped without an error, unlike a colour given as
            // an object.
            if (parseColorValue (value.value, c))
                colors.emplace (name, c);
        }
    if (tags)
        for (auto& [name, value] : tags->members)
        {
            if (value.isObject)
            {
                error = "control tag \"" + name + "\" is not a string";
                return false;
            }
            int32 t;
            // A tag value that is not a plain decimal int32 is skipped without an error.
            if (parseTag (value.value, t))
                controlTags.emplace (name, t);
        }
    if (tmpl)
        for (auto& [name, node] : tmpl->members)
        {
            if (!node.isObject)
            {
                error = "template \"" + name + "\" is not an object";
                return false;
            }
            // The map points into the tree that root owns, so it must be cleared together with
            // root. For a repeated template name, the first one is kept and is the only one listed
            // in templateOrder.
            if (templates.emplace (name, &node).second)
                templateOrder.push_back (name);
        }
    return true;
}

std::vector<std::string> UIDescription::getTemplateNames() const
{
    return templateOrder;
}

bool UIDescription::getTemplateAttributes (const std::string& name, UIAttributes& out) const
{
    auto it = templates.find (name);
    return it != templates.end() && readAttributes (it->second->find ("attributes"), out);
}

CView* UIDescription::createView (const std::string& templateName, IController* controller)
{
    if (!root)
        return nullptr;
    Build b;
    controllerStack.clear();
    // The given controller starts the stack that sub-controller scopes push onto. The stack is
    // cleared again after the build.
    controllerStack.push_back (controller);
    CView* view = buildTemplate (b, templateName, nullptr, 0);
    controllerStack.clear();
    if (b.failed)
    {
        // A failure anywhere deletes the partly built tree and returns null. A template name that
        // does not exist returns null without setting failed.
        delete view;
        return nullptr;
    }
    return view;
}

CView* UIDescription::buildTemplate (Build& b, const std::string& name,
                                     const UIAttributes* overrides, std::size_t depth)
{
    auto it = templates.find (name);
    if (it == templates.end())
        return nullptr;
    // Refuses a template that is already being expanded on the current chain, for example A
    // containing a view of template B while B contains one of template A.
    if (std::find (b.templateStack.begin(), b.templateStack.end(), name) != b.templateStack.end())
    {
        error = "template \"" + name + "\" refers to itself";
        b.failed = true;
        return nullptr;
    }
    UIAttributes attrs;
    if (!readAttributes (it->second->find ("attributes"), attrs))
    {
        error = "template \"" + name + "\" has attributes that are not strings";
        b.failed = true;
        return nullptr;
    }
    // Overrides from the referring view replace the template's own values, except "template" and
    // "class", so the template's class always stays.
    if (!attrs.hasAttribute ("class"))
        attrs.setAttribute ("class", "CViewContainer");
    if (overrides)
        for (auto& [k, v] : overrides->all())
            if (k != "template" && k != "class")
                attrs.setAttribute (k, v);
    b.templateStack.push_back (name);
    CView* view = buildView (b, attrs, it->second->find ("children"), depth);
    b.templateStack.pop_back();
    return view;
}

CView* UIDescription::buildNode (Build& b, const std::string& key, const UINode& node,
                                 std::size_t depth)
{
    if (!node.isObject)
    {
        error = "view \"" + key + "\" is not an object";
        b.failed = true;
        return nullptr;
    }
    if (depth > kMaxViewDepth)
    {
        error = "views nested too deep";
        b.failed = true;
        return nullptr;
    }
    UIAttributes attrs;
    if (!readAttributes (node.find ("attributes"), attrs))
    {
        error = "view \"" + key + "\" has attributes that are not strings";
        b.failed = true;
        return nullptr;
    }
    if (const std::string* t = attrs.getAttributeValue ("template"))
        return buildTemplate (b, *t, &attrs, depth + 1);
    // Without a "class" attribute, the member's key is used as the class: {"CKnob": {…}} makes a
    // CKnob.
    if (!attrs.hasAttribute ("class"))
        attrs.setAttribute ("class", key);
    return buildView (b, attrs, node.find ("children"), depth);
}

CView* UIDescription::buildView (Build& b, const UIAttributes& attrs, const UINode* children,
                                 std::size_t depth)
{
    if (depth > kMaxViewDepth)
    {
        error = "views nested too deep";
        b.failed = true;
        return nullptr;
    }
    // Both callers set "class" before calling, so the pointer is never null here.
    const std::string cls = *attrs.getAttributeValue ("class");
    // The count is raised before the class check, so views of unknown classes count toward
    // kMaxViews too.
    if (++b.views > kMaxViews)
    {
        error = "too many views";
        b.failed = true;
        return nullptr;
    }
    // The children of an unknown class are never built, and the build goes on without failing.
    if (!UIViewFactory::getViewCreator (cls))
        return nullptr; // a class this layer does not know is left out, as VSTGUI does

    // A view that names a sub-controller is in its scope, as are its children: the
    // sub-controller hears its controls and checks it and every view below it.
    IController* sub = nullptr;
    // The sub-controller comes from whatever controller getController() returns at this point.
    if (const std::string* name = attrs.getAttributeValue ("sub-controller");
        name && getController())
        sub = getController()->createSubController (name->c_str(), this);
    if (sub)
        controllerStack.push_back (sub);
    // Every return after a sub-controller is pushed must go through here: it pops the scope, then
    // either hands the sub-controller to the finished view or deletes it.
    auto endScope = [&] (CView* result)
    {
        if (sub)
        {
            controllerStack.pop_back();
            if (result)
                result->setController (sub); // the view owns it from here on
            else
                delete sub;
        }
        return result;
    };

    CView* view = UIViewFactory::getViewCreator (cls)->create (attrs, this);
    if (!view)
        return endScope (nullptr); // an abstract class: nothing to make
    if (!b.factory.applyAttributeValues (view, cls, attrs, this))
    {
        delete view;
        error = "view \"" + cls + "\" has an unusable attribute";
        b.failed = true;
        return endScope (nullptr);
    }
    if (auto* control = dynamic_cast<CControl*> (view))
    {
        IController* c = getController();
        const std::string* tagName = attrs.getAttributeValue ("control-tag");
        // A control without a "control-tag" attribute asks the controller for its listener with a
        // null name.
        control->setListener (c ? c->getControlListener (tagName ? tagName->c_str() : nullptr)
                                : nullptr);
    }
    if (auto* container = view->asViewContainer())
    {
        if (children)
        {
            if (!children->isObject)
            {
                error = "children of \"" + cls + "\" are not an object";
                b.failed = true;
            }
            else
                for (auto& [childKey, childNode] : children->members)
                {
                    // The first child that fails stops the build of its remaining siblings.
                    CView* child = buildNode (b, childKey, childNode, depth + 1);
                    if (b.failed)
                    {
                        delete child;
                        break;
                    }
                    if (child)
                        container->addView (child);
                }
        }
        // Each template named by the switch is built in order at depth + 1. templatesAdded() is
        // called only after all of them have been added.
        if (auto* sw = dynamic_cast<UIViewSwitchContainer*> (view); sw && !b.failed)
        {
            for (auto& name : sw->getTemplateNames())
            {
                CView* t = buildTemplate (b, name, nullptr, depth + 1);
                if (b.failed)
                {
                    delete t;
                    break;
                }
                // A missing template still takes its place, so the indices keep their meaning.
                if (!t)
                    t = new CViewContainer (
                        CRect (0, 0, sw->getViewSize().getWidth(), sw->getViewSize().getHeight()));
                sw->addView (t);
            }
            sw->templatesAdded();
        }
    }
    if (b.failed)
    {
        delete view;
        return endScope (nullptr);
    }
    if (IController* c = getController())
    {
        // The controller may return another view, in which case the original is deleted. When it
        // returns null, the view is deleted, null is returned, and endScope deletes the
        // sub-controller.
        CView* verified = c->verifyView (view, attrs, this);
        if (verified != view)
        {
            delete view;
            view = verified;
        }
    }
    return endScope (view);
}

CBitmapRef UIDescription::getBitmap (const std::string& name) const
{
    // Results are cached per name, including null ones, so a bitmap that is missing is looked up
    // only once.
    if (auto it = bitmapCache.find (name); it != bitmapCache.end())
        return it->second;
    CBitmapRef result;
    auto it = bitmapEntries.find (name);
    if (it != bitmapEntries.end())
    {
        // Each file is decoded only when first drawn at a scale it suits.
        std::vector<std::pair<CBitmap::Bytes, double>> files;
        for (auto& e : it->second)
        {
            ResourceData data{};
            // A file that is not among the resources is skipped, and the other scales of that
            // bitmap are still used.
            if (!findResource (e.path.c_str(), data))
                continue;
            files.emplace_back (std::make_shared<const std::vector<unsigned char>> (
                                    data.data, data.data + data.size),
                                e.scale);
        }
        result = CBitmap::fromPNGs (files);
    }
    bitmapCache[name] = result;
    return result;
}

CFontRef UIDescription::getFont (const std::string& name) const
{
    return getStockFont (name);
}

bool UIDescription::getColor (const std::string& name, CColor& color) const
{
    // A named colour is tried first. Otherwise the name itself is parsed, so "#FF0000" works
    // without an entry.
    if (auto it = colors.find (name); it != colors.end())
    {
        color = it->second;
        return true;
    }
    return parseColorValue (name, color);
}

int32 UIDescription::getTagForName (const std::string& name) const
{
    auto it = controlTags.find (name);
    // Returns -1 for a name that is not in the control-tags section, or whose value did not parse
    // as a tag.
    return it == controlTags.end() ? -1 : it->second;
}

IControlListener* UIDescription::getControlListener (const std::string& name) const
{
    IController* c = getController();
    return c ? c->getControlListener (name.c_str()) : nullptr;
}

} // namespace VSTGUI
