// Inline typing: a click (or double click) starts it, Return, Tab or a lost focus takes it,
// Escape drops it.
#include "ctextedit.h"
#include "../cdrawcontext.h"
#include "../cframe.h"
#include "../numbertext.h"

#include <cmath>

namespace VSTGUI
{

namespace
{
void appendUtf8 (std::string& s, int32 cp)
{
    if (cp < 0x80)
        s.push_back (static_cast<char> (cp));
    else if (cp < 0x800)
    {
        s.push_back (static_cast<char> (0xC0 | (cp >> 6)));
        s.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        s.push_back (static_cast<char> (0xE0 | (cp >> 12)));
        s.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        s.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x110000)
    {
        s.push_back (static_cast<char> (0xF0 | (cp >> 18)));
        s.push_back (static_cast<char> (0x80 | ((cp >> 12) & 0x3F)));
        s.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        s.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
}

void eraseLastCodePoint (std::string& s)
{
    while (!s.empty())
    {
        const unsigned char c = static_cast<unsigned char> (s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}
} // namespace

CTextEdit::CTextEdit (const CRect& size, IControlListener* l, int32 t, const std::string& txt,
                      CBitmapRef background, int32 s)
    : CTextLabel (size, txt, std::move (background), s)
{
    setListener (l);
    setTag (t);
}

void CTextEdit::setValue (float val)
{
    CTextLabel::setValue (val);
    if (valueToString || hasValueText)
        updateText();
}

void CTextEdit::updateText()
{
    hasValueText = true;
    setText (formatValue (getValue()));
}

void CTextEdit::startEditing()
{
    if (editing)
        return;
    editing = true;
    replaceAll = true;
    editText = text;
    openedText = text;
    invalid();
}

void CTextEdit::commitEditing()
{
    if (!editing)
        return;
    editing = false;
    const std::string typed = editText;
    editText.clear();
    if (typed == openedText)
    {
        // Opened and left as it was: no edit for anyone, only the current value shown again.
        if (hasValueText)
            updateText();
        invalid();
        return;
    }
    if (stringToValue)
    {
        float v = 0.f;
        if (stringToValue (typed, v, this) && std::isfinite (v))
        {
            beginEdit();
            setValue (v);
            updateText();
            invalid();
            valueChanged();
            endEdit();
        }
        else
            updateText(); // not a value: show the current value's text again
    }
    else if (hasValueText)
    {
        // The number the text starts with, in any locale.
        double number = 0.0;
        if (readLeadingNumber (typed, number) && std::isfinite (static_cast<float> (number)))
        {
            beginEdit();
            setValue (static_cast<float> (number));
            valueChanged();
            endEdit();
        }
        updateText();
    }
    else
    {
        setText (typed);
        valueChanged();
    }
    invalid();
}

void CTextEdit::cancelEditing()
{
    if (!editing)
        return;
    editing = false;
    editText.clear();
    invalid();
}

void CTextEdit::draw (CDrawContext* context)
{
    if (!editing)
    {
        CTextLabel::draw (context);
        return;
    }
    // While typing: a light box with the text and a caret, so the field reads as being edited.
    const CRect& r = getViewSize();
    context->setFillColor ({245, 245, 245, 255});
    context->drawRect (r, kDrawFilled);
    context->setFrameColor ({60, 120, 220, 255});
    context->setLineWidth (1);
    context->drawRect (r, kDrawStroked);
    context->setFont (font);
    context->setFontColor (kBlackCColor);
    std::string shown = editText + "|";
    context->drawString (shown, r, horiAlign);
    setDirty (false);
}

CMouseEventResult CTextEdit::onMouseDown (CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (editing)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // A field that opens on a double click leaves every other press to the view beneath it,
    // as the knob under a transparent value field.
    if ((style & kDoubleClickStyle) && !buttons.isDoubleClick())
        return kMouseEventNotHandled;
    if (auto* f = getFrame())
        f->setFocusView (this);
    startEditing();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32 CTextEdit::onKeyUp (VstKeyCode& key)
{
    // While typing the field owns the keyboard: the release of a key it took is its own too.
    if (!editing || key.virt == VKEY_TAB)
        return -1;
    return 1;
}

int32 CTextEdit::onKeyDown (VstKeyCode& key)
{
    if (!editing)
        return -1;
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
        commitEditing();
        if (auto* f = getFrame(); f && f->getFocusView() == this)
            f->setFocusView (nullptr);
        return 1;
    case VKEY_ESCAPE:
        cancelEditing();
        if (auto* f = getFrame(); f && f->getFocusView() == this)
            f->setFocusView (nullptr);
        return 1;
    case VKEY_BACK:
        if (replaceAll)
            editText.clear();
        else
            eraseLastCodePoint (editText);
        replaceAll = false;
        invalid();
        return 1;
    default:
        break;
    }
    if (key.virt == VKEY_NONE && key.character >= 0x20 && key.character != 0x7F)
    {
        if (replaceAll)
            editText.clear();
        replaceAll = false;
        if (editText.size() + 4 <= kMaxTextBytes)
            appendUtf8 (editText, key.character);
        invalid();
        return 1;
    }
    return -1;
}

void CTextEdit::takeFocus()
{
    startEditing();
    CTextLabel::takeFocus();
}

void CTextEdit::looseFocus()
{
    commitEditing();
    CTextLabel::looseFocus();
}

void CTextEdit::cancelInteraction()
{
    cancelEditing();
    CTextLabel::cancelInteraction();
}

} // namespace VSTGUI
