// Control values are the parameter's normalized value, or its plain step for stepped parameters.
#include "parameterbinding.h"
#include "../lib/controls/cbuttons.h"
#include "../lib/controls/cknob.h"
#include "../lib/controls/coptionmenu.h"
#include "../lib/controls/ctextedit.h"
#include "../uidescription/uiviewswitchcontainer.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

ParameterBinding::ParameterBinding (IParameterHost& h) : host (h) {}

ParameterBinding::~ParameterBinding()
{
    // Drops this binding from every control and switch it registered with. A control's listener is
    // cleared only while it is still this binding.
    for (auto& [tag, b] : bindings)
        for (auto* c : b.controls)
        {
            c->unregisterViewListener (this);
            if (c->getListener() == this)
                c->setListener (nullptr);
        }
    for (auto* s : switches)
        s->unregisterViewListener (this);
}

ParameterBinding::Binding* ParameterBinding::find (int32 tag)
{
    // Negative tags mark unbound controls. They would wrap to large keys in the uint32 map.
    if (tag < 0)
        return nullptr;
    auto it = bindings.find (static_cast<uint32> (tag));
    return it == bindings.end() ? nullptr : &it->second;
}

IController* ParameterBinding::createSubController (UTF8StringPtr name,
                                                    const IUIDescription* description)
{
    // With no factory set, no sub-controllers are created.
    return subControllers ? subControllers (name, description) : nullptr;
}

CView* ParameterBinding::verifyView (CView* view, const UIAttributes&, const IUIDescription*)
{
    // Switch containers are kept so they can follow their tag's control. The view itself is
    // returned unchanged.
    if (auto* sw = dynamic_cast<UIViewSwitchContainer*> (view))
    {
        switches.push_back (sw);
        sw->registerViewListener (this);
        return view;
    }
    auto* control = dynamic_cast<CControl*> (view);
    // Only controls with a non-negative tag whose listener is this binding get bound. All other
    // views pass through untouched.
    if (!control || control->getTag() < 0 || control->getListener() != this)
        return view;
    const auto tag = static_cast<uint32> (control->getTag());
    ParameterDescription desc;
    if (!host.getParameterDescription (tag, desc))
        return view; // bound to nothing: the control keeps its own range
    // The first control of a tag creates its binding. Later controls with the same tag are
    // appended in creation order.
    Binding& b = bindings[tag];
    b.description = desc;
    b.controls.push_back (control);
    b.views.push_back (view);
    control->registerViewListener (this);
    // A stepped control works in plain steps, 0 to stepCount: stepCount 3 gives the range 0..3.
    // Its default is the host's plain value for the normalized default.
    if (desc.stepCount > 0)
    {
        control->setMin (0.f);
        control->setMax (static_cast<float> (desc.stepCount));
        control->setDefaultValue (
            static_cast<float> (host.normalizedParamToPlain (tag, desc.defaultNormalized)));
    }
    else
    {
        // A continuous control works directly in the normalized range 0..1.
        control->setMin (0.f);
        control->setMax (1.f);
        control->setDefaultValue (static_cast<float> (desc.defaultNormalized));
    }
    // A read-only parameter still follows the host's value; it only stops taking mouse input.
    if (desc.readOnly)
        control->setMouseEnabled (false);
    if (auto* kick = dynamic_cast<CKickButton*> (control))
        kick->setHoldSource ([this] { return host.getEditHoldMs(); });
    if (auto* menu = dynamic_cast<COptionMenu*> (control); menu && desc.stepCount > 0)
    {
        // One entry per step, from 0 to stepCount inclusive: stepCount 2 gives three entries. Each
        // text is the host's own text for that step.
        menu->removeAllEntry();
        for (int32 i = 0; i <= desc.stepCount; ++i)
        {
            std::string entry;
            host.getParamStringByValue (tag, host.plainParamToNormalized (tag, i), entry);
            menu->addEntry (entry);
        }
    }
    // Option menus are left out here because their text comes from their entries.
    if (auto* display = dynamic_cast<CParamDisplay*> (control);
        display && !dynamic_cast<COptionMenu*> (control))
    {
        display->setValueToStringFunction (
            [this, tag] (float v, std::string& text, CParamDisplay* d)
            {
                // The binding is looked up again on each call, so a tag that has gone makes the
                // conversion return false.
                Binding* bb = find (static_cast<int32> (tag));
                if (!bb)
                    return false;
                // A stepped control holds a plain value and must be turned back into a normalized
                // one. A continuous control already yields its normalized value.
                const double n = bb->description.stepCount > 0
                                     ? host.plainParamToNormalized (tag, v)
                                     : static_cast<double> (d->getValueNormalized());
                return host.getParamStringByValue (tag, n, text);
            });
        if (auto* edit = dynamic_cast<CTextEdit*> (control))
            edit->setStringToValueFunction (
                [this, tag] (const std::string& text, float& v, CTextEdit* e)
                {
                    Binding* bb = find (static_cast<int32> (tag));
                    double n = 0.;
                    // Fails on a missing binding, a text the host cannot parse, or a non-finite
                    // result.
                    if (!bb || !host.getParamValueByString (tag, text, n) || !std::isfinite (n))
                        return false;
                    // A typed value outside the range is clamped before it becomes an edit.
                    n = std::clamp (n, 0., 1.);
                    // The result goes into the control's own units. For example, n = 0.25 on a
                    // continuous control with range 0..1 gives v = 0.25.
                    if (bb->description.stepCount > 0)
                        v = static_cast<float> (host.normalizedParamToPlain (tag, n));
                    else
                        v = e->getMin() + static_cast<float> (n) * (e->getMax() - e->getMin());
                    return true;
                });
    }
    return view;
}

double ParameterBinding::normalizedOf (CControl* control, const Binding& b)
{
    // This is the inverse of show: a plain step is turned back into the parameter's normalized
    // value.
    if (b.description.stepCount > 0)
        return host.plainParamToNormalized (static_cast<uint32> (control->getTag()),
                                            control->getValue());
    return control->getValueNormalized();
}

void ParameterBinding::show (CControl* control, uint32 tag, const Binding& b, double normalized)
{
    // Writes the value in the control's units, which show shares with normalizedOf.
    if (b.description.stepCount > 0)
        control->setValue (static_cast<float> (host.normalizedParamToPlain (tag, normalized)));
    else
        control->setValueNormalized (static_cast<float> (normalized));
    // Text edits rebuild their shown text from the new value.
    if (auto* edit = dynamic_cast<CTextEdit*> (control))
        edit->updateText();
    // Redraws only when setting the value marked the control dirty.
    if (control->isDirty())
        control->invalid();
}

void ParameterBinding::valueChanged (CControl* control)
{
    Binding* b = find (control->getTag());
    if (!b)
        return;
    const auto tag = static_cast<uint32> (control->getTag());
    // Clamped so the host never receives a value outside 0..1.
    const double n = std::clamp (normalizedOf (control, *b), 0., 1.);
    // A change outside a gesture still reaches the host bracketed.
    const bool bracket = b->editCount == 0;
    if (bracket)
        host.beginEdit (tag);
    host.setParamNormalized (tag, n);
    host.performEdit (tag, n);
    if (bracket)
        host.endEdit (tag);
    // The value is read back from the host, and the other controls of the tag show that stored
    // value. Setting known lets the next sync skip this unchanged value.
    b->last = host.getParamNormalized (tag);
    b->known = true;
    for (auto* other : b->controls)
        if (other != control)
            show (other, tag, *b, b->last);
    updateSwitches (control->getTag(), true);
}

void ParameterBinding::controlBeginEdit (CControl* control)
{
    // editCount counts the open gestures of all controls on a tag. Only the first one opens the
    // host's edit: two controls beginning give a single beginEdit.
    if (Binding* b = find (control->getTag()); b && b->editCount++ == 0)
        host.beginEdit (static_cast<uint32> (control->getTag()));
}

void ParameterBinding::controlEndEdit (CControl* control)
{
    // Only the last gesture to end closes the host's edit. An end with no open gesture is ignored.
    if (Binding* b = find (control->getTag()); b && b->editCount > 0 && --b->editCount == 0)
        host.endEdit (static_cast<uint32> (control->getTag()));
}

void ParameterBinding::sync (bool animate)
{
    // The knob mode is read from the host again on every sync.
    CKnobBase::setKnobMode (host.getKnobMode());
    for (auto& [tag, b] : bindings)
    {
        const double n = host.getParamNormalized (tag);
        // Values are compared exactly, so any change at all is shown. An unchanged value costs no
        // redraw.
        if (b.known && n == b.last)
            continue;
        // The first sync of a tag sets its switches without animation.
        const bool first = !b.known;
        b.last = n;
        b.known = true;
        for (auto* c : b.controls)
            show (c, tag, b, n);
        updateSwitches (static_cast<int32> (tag), animate && !first);
    }
}

void ParameterBinding::updateSwitches (int32 tag, bool animate)
{
    Binding* b = find (tag);
    if (!b || b->controls.empty())
        return;
    // A switch follows the first control bound to its tag.
    const float v = b->controls.front()->getValueNormalized();
    for (auto* s : switches)
        if (s->getSwitchControlTag() == tag)
            s->setSwitchValue (v, animate);
}

std::vector<CControl*> ParameterBinding::getControls (uint32 tag) const
{
    auto it = bindings.find (tag);
    // Returns a copy of the pointer list, which is empty for an unbound tag.
    return it == bindings.end() ? std::vector<CControl*>{} : it->second.controls;
}

void ParameterBinding::viewWillDelete (CView* view)
{
    // Called from the view's destructor: only the pointer may be used here.
    switches.erase (std::remove (switches.begin(), switches.end(), view), switches.end());
    for (auto& [tag, b] : bindings)
    {
        auto it = std::find (b.views.begin(), b.views.end(), view);
        if (it == b.views.end())
            continue;
        // views and controls hold the same objects at the same indices. Erasing the same index
        // from both keeps them parallel.
        b.controls.erase (b.controls.begin() + (it - b.views.begin()));
        b.views.erase (it);
        // The last control of a tag gone mid-gesture does not leave the host's edit open.
        if (b.controls.empty() && b.editCount > 0)
        {
            b.editCount = 0;
            host.endEdit (tag);
        }
    }
}

} // namespace VSTGUI
