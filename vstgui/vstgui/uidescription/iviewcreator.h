// Stand-in for VSTGUI's view creator interface and its adapter with do-nothing defaults.
#pragma once

#include "../lib/vstguifwd.h"
#include <string>
#include <vector>

namespace VSTGUI
{

using IdStringPtr = const char*;

class IViewCreator
{
public:
    virtual ~IViewCreator() = default;
    virtual IdStringPtr getViewName() const = 0;
    virtual IdStringPtr getBaseViewName() const = 0;
    virtual CView* create (const UIAttributes& attributes,
                           const IUIDescription* description) const = 0;
    // Applies this class's own attributes; false when a value makes the view unusable.
    virtual bool apply (CView* view, const UIAttributes& attributes,
                        const IUIDescription* description) const = 0;
    virtual bool getAttributeNames (std::vector<std::string>& names) const = 0;
};

class ViewCreatorAdapter : public IViewCreator
{
public:
    bool apply (CView*, const UIAttributes&, const IUIDescription*) const override { return true; }
    bool getAttributeNames (std::vector<std::string>&) const override { return false; }
};

} // namespace VSTGUI
