// The option menu and its pop-up list, drawn inside the frame as a modal overlay.
#include "coptionmenu.h"
#include "../cdrawcontext.h"
#include "../cframe.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

// The open list: one row per entry, a tick at the current one; a click outside closes it.
class OptionMenuPopup : public CView
{
public:
    // The popup covers the whole frame so that a click anywhere reaches it; list is only the drawn
    // box of rows.
    OptionMenuPopup (const CRect& frameSize, const CRect& listRect, COptionMenu* m)
        : CView (frameSize), list (listRect), menu (m)
    {
    }
    ~OptionMenuPopup() override
    {
        // The menu's link is cleared only while it still points at this popup, so the menu never
        // holds a freed popup.
        if (menu && menu->popup == this)
            menu->popup = nullptr;
    }

    // Once detached, drawing shows nothing and input only closes nothing, because every handler
    // checks menu first.
    void detach() { menu = nullptr; }

    void draw (CDrawContext* context) override
    {
        if (!menu)
            return;
        context->setFillColor ({40, 40, 40, 245});
        context->setFrameColor ({150, 150, 150, 255});
        context->setLineWidth (1);
        context->drawRect (list, kDrawFilledAndStroked);
        context->setFont (menu->getFont());
        const int32 current = menu->getCurrentIndex();
        const bool check = (menu->getStyle() & COptionMenu::kCheckStyle) != 0;
        for (int32 i = 0; i < menu->getNbEntries(); ++i)
        {
            // Row i covers the band from list.top + i * kItemHeight down one item height.
            CRect row (list.left, list.top + i * COptionMenu::kItemHeight, list.right,
                       list.top + (i + 1) * COptionMenu::kItemHeight);
            if (i == hot)
            {
                context->setFillColor ({70, 110, 180, 255});
                context->drawRect (row, kDrawFilled);
            }
            context->setFontColor (kWhiteCColor);
            if (check && i == current)
                drawTick (context, row);
            // Text is indented 20 px to leave room for the tick.
            context->drawString (menu->getEntry (i),
                                 CRect (row.left + 20, row.top, row.right - 4, row.bottom),
                                 kLeftText);
        }
        setDirty (false);
    }

    // The tick is drawn, not written: the menu's font need not have a glyph for it.
    static void drawTick (CDrawContext* context, const CRect& row)
    {
        const CCoord x = row.left + 6, y = row.top + row.getHeight() / 2;
        context->setFrameColor (kWhiteCColor);
        context->setLineWidth (1.5);
        context->drawLine (CPoint (x, y), CPoint (x + 3, y + 3.5));
        context->drawLine (CPoint (x + 3, y + 3.5), CPoint (x + 9, y - 4));
    }

    int32 rowAt (const CPoint& where) const
    {
        if (!list.pointInside (where))
            return -1;
        // The caller checks the row against the entry count.
        return static_cast<int32> ((where.y - list.top) / COptionMenu::kItemHeight);
    }

    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override
    {
        const int32 row = rowAt (where);
        // A left click on a row picks it; any other click, inside or outside the list, closes the
        // list without a change.
        if (menu && row >= 0 && row < menu->getNbEntries() && buttons.isLeftButton())
            menu->selectEntryFromPopup (row);
        else if (menu)
            menu->closePopup();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
    {
        const int32 row = rowAt (where);
        // The view is redrawn only when the lit row actually changes.
        if (row != hot)
        {
            hot = row;
            invalid();
        }
        return kMouseEventHandled;
    }
    // The wheel is swallowed so that it does not reach views under the overlay.
    void onMouseWheelEvent (MouseWheelEvent& event) override { event.consumed = true; }
    // Up and Down move the lit row, Return picks it, Escape closes the list.
    int32 onKeyDown (VstKeyCode& key) override
    {
        if (!menu)
            return -1;
        const int32 n = menu->getNbEntries();
        switch (key.virt)
        {
        case VKEY_ESCAPE:
            menu->closePopup();
            return 1;
        case VKEY_RETURN:
        case VKEY_ENTER:
            if (hot >= 0 && hot < n)
                menu->selectEntryFromPopup (hot);
            else
                menu->closePopup();
            return 1;
        case VKEY_UP:
        case VKEY_DOWN:
        {
            const int32 from = hot >= 0 ? hot : menu->getCurrentIndex();
            // Arrows start from the lit row, or from the current entry when none is lit, and stop
            // at the ends. With 4 entries and current 3 unlit, Down lights row 3.
            const int32 to = std::clamp (from + (key.virt == VKEY_UP ? -1 : 1), int32 (0), n - 1);
            if (to != hot)
            {
                hot = to;
                invalid();
            }
            return 1;
        }
        default:
            return -1;
        }
    }

    CRect list;
    COptionMenu* menu;
    int32 hot{-1};
};

COptionMenu::COptionMenu (const CRect& size, IControlListener* l, int32 t, CBitmapRef background,
                          int32 s)
    : CParamDisplay (size, std::move (background), s)
{
    // The value is the entry index, so min and max start at 0 until entries are added.
    setListener (l);
    setTag (t);
    setMin (0);
    setMax (0);
}

COptionMenu::~COptionMenu()
{
    // The popup may outlive the menu, so it is cut loose and never calls back into a destroyed
    // menu.
    if (popup)
        static_cast<OptionMenuPopup*> (popup)->detach();
}

void COptionMenu::addEntry (const std::string& title)
{
    entries.push_back (title);
    // max becomes count − 1, so the value spans the indices; 3 entries give max 2, and setMax
    // pulls the value back into range.
    setMax (static_cast<float> (std::max<std::size_t> (1, entries.size()) - 1));
    invalid();
}

void COptionMenu::removeAllEntry()
{
    entries.clear();
    setMax (0);
    invalid();
}

const std::string& COptionMenu::getEntry (int32 index) const
{
    static const std::string empty;
    // An index out of range gets a static empty string, whose reference stays valid.
    return index >= 0 && index < getNbEntries() ? entries[index] : empty;
}

int32 COptionMenu::getCurrentIndex() const
{
    if (entries.empty())
        return -1;
    // Rounds the value to the nearest index, so 1.6 gives 2, then clamps it; with no entries the
    // answer is −1.
    const auto i = static_cast<int32> (std::floor (getValue() + 0.5f));
    return std::clamp (i, int32 (0), getNbEntries() - 1);
}

bool COptionMenu::popup_open()
{
    auto* frame = getFrame();
    // Nothing opens without a frame or entries, while a list is already open, or while another
    // modal view holds the frame.
    if (!frame || popup || entries.empty() || frame->getModalView())
        return false;
    // The list opens under the menu, in frame coordinates, and is at least 90 px wide.
    CPoint topLeft (getViewSize().left, getViewSize().bottom);
    localToFrame (topLeft);
    const CRect fr (0, 0, frame->getViewSize().getWidth(), frame->getViewSize().getHeight());
    CCoord width = std::max<CCoord> (getViewSize().getWidth(), 90);
    CCoord height = kItemHeight * entries.size();
    CRect list (topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
    // Keep the list inside the window.
    if (list.bottom > fr.bottom)
        list.offset (0, std::max (fr.top - list.top, fr.bottom - list.bottom));
    if (list.right > fr.right)
        list.offset (std::max (fr.left - list.left, fr.right - list.right), 0);
    // If the frame refuses the modal view, the popup is deleted here.
    auto* p = new OptionMenuPopup (fr, list, this);
    if (!frame->setModalView (p))
    {
        delete p;
        return false;
    }
    popup = p;
    return true;
}

void COptionMenu::closePopup()
{
    if (!popup)
        return;
    auto* p = static_cast<OptionMenuPopup*> (popup);
    // The link is cut before endModalView, so whatever then happens to the popup, it no longer
    // points at this menu.
    p->detach();
    popup = nullptr;
    // The modal view is ended only if it is still this popup.
    if (auto* frame = getFrame(); frame && frame->getModalView() == p)
        frame->endModalView();
}

void COptionMenu::selectEntryFromPopup (int32 index)
{
    // The list always closes; an index out of range changes nothing.
    closePopup();
    if (index < 0 || index >= getNbEntries())
        return;
    // The pick is one complete edit for the listener.
    beginEdit();
    setValue (static_cast<float> (index));
    reportIfDirty();
    endEdit();
}

void COptionMenu::draw (CDrawContext* context)
{
    if (!(style & kNoDrawStyle))
    {
        drawBack (context);
        // A valueToString formatter, when set, takes the place of the entry title.
        std::string text = valueToString ? formatValue (getValue()) : getEntry (getCurrentIndex());
        drawText (context, text);
    }
    setDirty (false);
}

CMouseEventResult COptionMenu::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    popup_open();
    // The press is consumed even when the list could not open.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 COptionMenu::onKeyDown (VstKeyCode& key)
{
    // Keys with a modifier held are passed on as well.
    if (popup || key.modifier != 0)
        return -1; // the open list takes the keys
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
        popup_open();
        return 1;
    case VKEY_UP:
    case VKEY_DOWN:
    {
        const int32 to = getCurrentIndex() + (key.virt == VKEY_UP ? -1 : 1);
        // Steps do not wrap: at the first or last entry nothing changes, but the key is still
        // consumed.
        if (to >= 0 && to < getNbEntries())
        {
            // One step is one complete edit, as a pick from the list is.
            beginEdit();
            setValue (static_cast<float> (to));
            reportIfDirty();
            endEdit();
        }
        return 1;
    }
    default:
        return -1;
    }
}

void COptionMenu::cancelInteraction()
{
    // Closes the list before the base class ends any wheel gesture.
    closePopup();
    CParamDisplay::cancelInteraction();
}

bool COptionMenu::removed (CViewContainer* parent)
{
    // Removal closes the list so the overlay does not stay in the frame after the menu has left
    // it.
    closePopup();
    return CParamDisplay::removed (parent);
}

} // namespace VSTGUI
