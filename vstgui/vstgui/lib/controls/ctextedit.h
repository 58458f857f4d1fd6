// Stand-in for VSTGUI's CTextEdit: a label the user can type into; the frame gives it the keys.
#pragma once

#include "cparamdisplay.h"

namespace VSTGUI
{

class CTextEdit : public CTextLabel
{
public:
    using StringToValueFunction =
        std::function<bool (const std::string& text, float& value, CTextEdit* edit)>;

    CTextEdit (const CRect& size, IControlListener* listener, int32 tag,
               const std::string& text = "", CBitmapRef background = nullptr, int32 style = 0);

    void setStringToValueFunction (StringToValueFunction f) { stringToValue = std::move (f); }
    // A bound field shows the text of its value.
    void setValue (float val) override;
    // Re-reads the shown text from the current value (a value-to-string function was set or
    // changed).
    void updateText();

    bool isEditing() const { return editing; }
    const std::string& getEditText() const { return editText; }
    // Begins typing (as a click does), takes the typed text (as Return does), or drops it (Escape).
    void startEditing();
    void commitEditing();
    void cancelEditing();

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    int32 onKeyDown (VstKeyCode& key) override;
    int32 onKeyUp (VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    void cancelInteraction() override;

    static constexpr std::size_t kMaxTextBytes = 1024;

private:
    StringToValueFunction stringToValue;
    std::string editText;
    std::string openedText; // what the field showed when typing began
    bool editing{false};
    bool replaceAll{false};
    bool hasValueText{false};
};

} // namespace VSTGUI
