// Stand-in for VSTGUI's CMovieBitmap: shows one frame of a vertical strip, chosen by the value.
#pragma once

#include "ccontrol.h"

namespace VSTGUI
{

class CMovieBitmap : public CControl
{
public:
    CMovieBitmap (const CRect& size, IControlListener* listener, int32 tag, int32 subPixmaps,
                  CCoord heightOfOneImage, CBitmapRef background,
                  const CPoint& offset = CPoint (0, 0));

    void setNumSubPixmaps (int32 n)
    {
        subPixmaps = n > 0 ? n : 1;
        invalid();
    }
    int32 getNumSubPixmaps() const { return subPixmaps; }
    void setHeightOfOneImage (CCoord h)
    {
        heightOfOneImage = h;
        invalid();
    }
    int32 getFrameIndex() const;
    void draw (CDrawContext* context) override;

private:
    int32 subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};

} // namespace VSTGUI
