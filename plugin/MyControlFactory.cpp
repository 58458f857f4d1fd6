// Makes "CustomHSlider" known to the UI description: registered once, when the module loads.
#include "MyControl.h"
#include "vstgui/uidescription/uiviewfactory.h"

namespace VSTGUI
{

class MyControlFactory : public ViewCreatorAdapter
{
public:
    MyControlFactory() { UIViewFactory::registerViewCreator (*this); }
    ~MyControlFactory() override = default;

    IdStringPtr getViewName() const override { return "CustomHSlider"; }
    // Every slider attribute applies to it after creation.
    IdStringPtr getBaseViewName() const override { return "CSlider"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new MyControl (CRect (0, 0, 70, 70));
    }
};

// Lives until the module is unloaded; never unregistered.
static MyControlFactory myControlFactory;

} // namespace VSTGUI
