// Stand-in for VSTGUI's view listener interface and its adapter with empty defaults.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

// Implementers must override each of the six callbacks; ViewListenerAdapter supplies empty ones
// instead.
class IViewListener
{
public:
    virtual ~IViewListener() = default;
    // oldSize is the rect before the change; the view already has its new size.
    virtual void viewSizeChanged (CView* view, const CRect& oldSize) = 0;
    virtual void viewAttached (CView* view) = 0;
    virtual void viewRemoved (CView* view) = 0;
    virtual void viewLostFocus (CView* view) = 0;
    virtual void viewTookFocus (CView* view) = 0;
    // Sent from the view's destructor, before its listener list is cleared.
    virtual void viewWillDelete (CView* view) = 0;
};

// Empty bodies let a listener override only the events it needs.
class ViewListenerAdapter : public IViewListener
{
public:
    void viewSizeChanged (CView*, const CRect&) override {}
    void viewAttached (CView*) override {}
    void viewRemoved (CView*) override {}
    void viewLostFocus (CView*) override {}
    void viewTookFocus (CView*) override {}
    void viewWillDelete (CView*) override {}
};

} // namespace VSTGUI
