// Binds a view tree's controls to parameters by tag: ranges, defaults, read-only, list entries,
// text conversion, bracketed edits, and following the parameters' values.
#pragma once

#include "../lib/iviewlistener.h"
#include "../uidescription/icontroller.h"
#include "parameterhost.h"
#include <functional>
#include <map>
#include <vector>

namespace VSTGUI
{

class UIViewSwitchContainer;

class ParameterBinding : public IController, public ViewListenerAdapter
{
public:
    using SubControllerFactory =
        std::function<IController*(UTF8StringPtr name, const IUIDescription*)>;

    explicit ParameterBinding (IParameterHost& host);
    ~ParameterBinding() override;

    // Sub-controllers by name (none unless set).
    void setSubControllerFactory (SubControllerFactory f) { subControllers = std::move (f); }

    // IController: every view of the description passes through here.
    CView* verifyView (CView* view, const UIAttributes& attributes,
                       const IUIDescription* description) override;
    IController* createSubController (UTF8StringPtr name,
                                      const IUIDescription* description) override;

    // IControlListener
    void valueChanged (CControl* control) override;
    void controlBeginEdit (CControl* control) override;
    void controlEndEdit (CControl* control) override;

    // Moves every bound control whose parameter changed since the last call, and the switches
    // that follow them. The first call sets everything; animate fades the switches.
    void sync (bool animate = true);

    // Bound controls of a tag, in creation order (for tests and tools).
    std::vector<CControl*> getControls (uint32 tag) const;

    void viewWillDelete (CView* view) override;

private:
    struct Binding
    {
        ParameterDescription description;
        std::vector<CControl*> controls;
        std::vector<CView*> views; // the same objects, for the moment they are no controls any more
        double last{-1.};
        bool known{false};
        int32 editCount{0};
    };
    Binding* find (int32 tag);
    double normalizedOf (CControl* control, const Binding& b);
    void show (CControl* control, uint32 tag, const Binding& b, double normalized);
    void updateSwitches (int32 tag, bool animate);

    IParameterHost& host;
    SubControllerFactory subControllers;
    std::map<uint32, Binding> bindings;
    std::vector<UIViewSwitchContainer*> switches;
};

} // namespace VSTGUI
