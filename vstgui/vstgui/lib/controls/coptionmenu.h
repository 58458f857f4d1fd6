// Stand-in for VSTGUI's COptionMenu: shows the current entry; a click opens a list to pick from.
#pragma once

#include "cparamdisplay.h"
#include <vector>

namespace VSTGUI
{

class COptionMenu : public CParamDisplay
{
public:
    enum Style : int32
    {
        kPopupStyle = 1 << 10,
        kCheckStyle = 1 << 11,
    };

    COptionMenu (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1,
                 CBitmapRef background = nullptr, int32 style = 0);
    ~COptionMenu() override;

    void addEntry (const std::string& title);
    void removeAllEntry();
    int32 getNbEntries() const { return static_cast<int32> (entries.size()); }
    const std::string& getEntry (int32 index) const;
    int32 getCurrentIndex() const;

    bool isPopupOpen() const { return popup != nullptr; }
    // Opens the list as an overlay of the frame; picking an entry is one complete edit.
    bool popup_open();
    void closePopup();
    void selectEntryFromPopup (int32 index);

    void draw (CDrawContext* context) override;
    CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
    // Focused and closed: Return opens the list, Up and Down step to the entry before or after.
    int32 onKeyDown (VstKeyCode& key) override;
    void cancelInteraction() override;
    bool removed (CViewContainer* parent) override;

    static constexpr CCoord kItemHeight = 18;

private:
    friend class OptionMenuPopup;
    std::vector<std::string> entries;
    CView* popup{nullptr};
};

} // namespace VSTGUI
