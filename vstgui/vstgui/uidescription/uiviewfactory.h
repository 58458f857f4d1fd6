// Stand-in for VSTGUI's UIViewFactory: view classes by name, each applying its attributes after its
// base's.
#pragma once

#include "iviewcreator.h"

namespace VSTGUI
{

class UIViewFactory
{
public:
    // Files the creator under its view name; a later registration of the same name wins.
    static void registerViewCreator (const IViewCreator& viewCreator);
    static const IViewCreator* getViewCreator (const std::string& className);

    // Creates the view of the "class" attribute and applies every attribute up its base chain.
    // Null when the class is unknown or an attribute makes the view unusable.
    CView* createView (const UIAttributes& attributes, const IUIDescription* description) const;
    bool applyAttributeValues (CView* view, const std::string& className,
                               const UIAttributes& attributes,
                               const IUIDescription* description) const;
};

// The built-in creators (views of this layer); called once by the factory's registry.
void registerBuiltinViewCreators();

} // namespace VSTGUI
