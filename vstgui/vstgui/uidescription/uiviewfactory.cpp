// The process-wide registry of view creators.
#include "uiviewfactory.h"
#include "../lib/cview.h"
#include "uiattributes.h"

#include <map>

namespace VSTGUI
{

namespace
{
using Registry = std::map<std::string, const IViewCreator*>;

// Builds the registry on first use and fills it with the built-in creators. The flag is set before
// registerBuiltinViewCreators runs because that call re-enters registry() through
// registerViewCreator; with the flag still false it would recurse without end.
Registry& registry()
{
    static Registry r;
    static bool builtins = false;
    if (!builtins)
    {
        builtins = true;
        registerBuiltinViewCreators();
    }
    return r;
}

constexpr int kMaxBaseChain = 16;
} // namespace

void UIViewFactory::registerViewCreator (const IViewCreator& c)
{
    Registry& r = registry();
    // Keyed by view name, so a second creator under the same name replaces the first; only the
    // creator's address is kept.
    r[c.getViewName()] = &c;
}

const IViewCreator* UIViewFactory::getViewCreator (const std::string& className)
{
    Registry& r = registry();
    auto it = r.find (className);
    return it == r.end() ? nullptr : it->second;
}

bool UIViewFactory::applyAttributeValues (CView* view, const std::string& className,
                                          const UIAttributes& attributes,
                                          const IUIDescription* description) const
{
    // Base classes first, so a derived class's attributes have the last word.
    std::vector<const IViewCreator*> chain;
    std::string name = className;
    // Walks from the class to its bases, e.g. CSlider, then CControl, then CView. It stops at an
    // empty or null base, at a name with no creator, at a class naming itself, or after
    // kMaxBaseChain entries, so a cycle between creators cannot loop forever.
    while (!name.empty() && chain.size() < kMaxBaseChain)
    {
        const IViewCreator* c = getViewCreator (name);
        if (!c)
            break;
        chain.push_back (c);
        const std::string base = c->getBaseViewName() ? c->getBaseViewName() : "";
        if (base == name)
            break;
        name = base;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!(*it)->apply (view, attributes, description))
            return false;
    return true;
}

CView* UIViewFactory::createView (const UIAttributes& attributes,
                                  const IUIDescription* description) const
{
    const std::string* cls = attributes.getAttributeValue ("class");
    if (!cls)
        return nullptr;
    const IViewCreator* c = getViewCreator (*cls);
    if (!c)
        return nullptr;
    CView* view = c->create (attributes, description);
    if (!view)
        return nullptr;
    if (!applyAttributeValues (view, *cls, attributes, description))
    {
        // A view whose attributes were refused is destroyed here, so callers get either null or a
        // view with every attribute applied.
        delete view;
        return nullptr;
    }
    return view;
}

} // namespace VSTGUI
