// Creators of the controls: base control, slider, knob, buttons, meter, movie bitmap, splash
// screen.
#include "../../lib/controls/cbuttons.h"
#include "../../lib/controls/cknob.h"
#include "../../lib/controls/cmoviebitmap.h"
#include "../../lib/controls/cslider.h"
#include "../../lib/controls/csplashscreen.h"
#include "../../lib/controls/cvumeter.h"
#include "../uiviewfactory.h"
#include "creatorhelpers.h"

namespace VSTGUI
{

using namespace CreatorHelpers;

namespace
{

// Description angles are in degrees and the knob takes radians: 90 becomes about 1.5708.
constexpr float kDegToRad = 3.14159265358979f / 180.f;
// Upper limit handed to getCount for frame and LED counts.
constexpr int32 kMaxFrames = 65536;

class CControlCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CControl"; }
    IdStringPtr getBaseViewName() const override { return "CView"; }
    // CControl has no view of its own: asking the factory for class CControl yields null, and this
    // creator exists to apply the shared control attributes to every class based on it.
    CView* create (const UIAttributes&, const IUIDescription*) const override { return nullptr; }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        // Apply runs for every class in a chain, so a view not of this type is passed over with
        // success rather than rejected.
        auto* c = dynamic_cast<CControl*> (view);
        if (!c)
            return true;
        // control-tag is first looked up as a name in the description's tag table; when that gives
        // -1, the text is read as a plain integer instead. Without a description no tag is set.
        if (const std::string* name = a.getAttributeValue ("control-tag"); name && d)
        {
            int32 tag = d->getTagForName (*name);
            if (tag == -1)
                a.getIntegerAttribute ("control-tag", tag);
            c->setTag (tag);
        }
        // Each value below is set only when its attribute reads as a number; absent ones keep the
        // control's own settings.
        float f;
        if (getFloat (a, "min-value", f))
            c->setMin (f);
        if (getFloat (a, "max-value", f))
            c->setMax (f);
        if (getFloat (a, "default-value", f))
            c->setDefaultValue (f);
        if (getFloat (a, "wheel-inc-value", f))
            c->setWheelInc (f);
        return true;
    }
};

class CSliderCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CSlider"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        // Starts with a zero rectangle, tag -1 and no bitmaps; the attributes applied afterwards
        // fill these in.
        return new CSlider (CRect (0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        auto* s = dynamic_cast<CSlider*> (view);
        if (!s)
            return true;
        // Orientation is applied before reverse-orientation, so the reversal reads the new
        // direction; an unknown orientation keeps the current flags.
        int32 style = s->getStyle();
        if (const std::string* o = a.getAttributeValue ("orientation"))
        {
            if (*o == "horizontal")
                style = (style & ~kVertical) | kHorizontal;
            else if (*o == "vertical")
                style = (style & ~kHorizontal) | kVertical;
        }
        bool reverse;
        if (a.getBooleanAttribute ("reverse-orientation", reverse))
        {
            // Vertical sliders get kTop when reversed and kBottom otherwise; horizontal ones get
            // kRight when reversed and kLeft otherwise, each clearing the opposite flag.
            if (style & kVertical)
                style = reverse ? ((style & ~kBottom) | kTop) : ((style & ~kTop) | kBottom);
            else
                style = reverse ? ((style & ~kLeft) | kRight) : ((style & ~kRight) | kLeft);
        }
        s->setStyle (style);
        if (const std::string* m = a.getAttributeValue ("mode"))
        {
            static const std::pair<const char*, CSlider::Mode> modes[] = {
                {"touch", CSlider::kTouchMode},
                {"relative touch", CSlider::kRelativeTouchMode},
                {"free click", CSlider::kFreeClickMode},
                {"ramp", CSlider::kRampMode},
                {"use global", CSlider::kUseGlobal},
            };
            // Exact text match; an unknown mode leaves the slider's mode as it was.
            for (auto& [n, mode] : modes)
                if (*m == n)
                    s->setMode (mode);
        }
        CBitmapRef handle;
        if (getBitmap (a, "handle-bitmap", d, handle))
            s->setHandle (handle);
        CPoint p;
        bool present;
        // A handle-offset that getBoundedPoint refuses fails the whole view, which the factory
        // then deletes; an absent one changes nothing.
        if (!getBoundedPoint (a, "handle-offset", p, present))
            return false;
        if (present)
            s->setOffsetHandle (p);
        // Starts bitmap-offset from zero rather than from the handle offset just read.
        p = {};
        if (!getBoundedPoint (a, "bitmap-offset", p, present))
            return false;
        if (present)
            s->setOffset (p);
        float f;
        if (getFloat (a, "zoom-factor", f))
            s->setZoomFactor (f);
        return true;
    }
};

class CAnimKnobCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CAnimKnob"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CAnimKnob (CRect (0, 0, 0, 0), nullptr, -1, 0, 0, nullptr);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        auto* k = dynamic_cast<CAnimKnob*> (view);
        if (!k)
            return true;
        float f;
        if (getFloat (a, "angle-start", f))
            k->setStartAngle (f * kDegToRad);
        if (getFloat (a, "angle-range", f))
            k->setRangeAngle (f * kDegToRad);
        if (getFloat (a, "value-inset", f))
            k->setInsetValue (f);
        if (getFloat (a, "zoom-factor", f))
            k->setZoomFactor (f);
        if (getFloat (a, "knob-range", f))
            k->setKnobRange (f);
        bool b;
        if (a.getBooleanAttribute ("inverse-bitmap", b))
            k->setInverseBitmap (b);
        // A height of 0 is accepted here but then replaced by the view's own height, as is any
        // height left at or below zero.
        if (getFloat (a, "height-of-one-image", f) && f >= 0)
            k->setHeightOfOneImage (f);
        if (k->getHeightOfOneImage() <= 0)
            k->setHeightOfOneImage (k->getViewSize().getHeight());
        // n starts at 0 so that, when no count is read, the count is derived below.
        int32 n = 0;
        getCount (a, "sub-pixmaps", kMaxFrames, n);
        // Without a frame count, the count comes from the background bitmap: a 3200-pixel strip
        // with 32-pixel images gives 100 frames. At least one frame is always set.
        if (n == 0 && k->getDrawBackground() && k->getHeightOfOneImage() > 0)
            n = static_cast<int32> (k->getDrawBackground()->getHeight() / k->getHeightOfOneImage());
        k->setNumSubPixmaps (std::max (n, int32 (1)));
        return true;
    }
};

class COnOffButtonCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "COnOffButton"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new COnOffButton (CRect (0, 0, 0, 0));
    }
};

class CKickButtonCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CKickButton"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CKickButton (CRect (0, 0, 0, 0), nullptr, -1, 0, nullptr);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        auto* k = dynamic_cast<CKickButton*> (view);
        if (!k)
            return true;
        float f;
        // Only a positive height is taken; otherwise the button uses its view height as one image.
        if (getFloat (a, "height-of-one-image", f) && f > 0)
            k->setHeightOfOneImage (f);
        if (k->getHeightOfOneImage() <= 0)
            k->setHeightOfOneImage (k->getViewSize().getHeight());
        return true;
    }
};

class CVuMeterCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CVuMeter"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CVuMeter (CRect (0, 0, 0, 0), nullptr, nullptr, 100);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        auto* m = dynamic_cast<CVuMeter*> (view);
        if (!m)
            return true;
        CBitmapRef off;
        if (getBitmap (a, "off-bitmap", d, off))
            m->setOffBitmap (off);
        int32 n;
        // Zero or negative counts are ignored and the meter keeps its LED number.
        if (getCount (a, "num-led", kMaxFrames, n) && n > 0)
            m->setNbLed (n);
        // Unlike the slider, orientation here replaces the whole style with the single flag rather
        // than merging it.
        if (const std::string* o = a.getAttributeValue ("orientation"))
        {
            if (*o == "horizontal")
                m->setStyle (kHorizontal);
            else if (*o == "vertical")
                m->setStyle (kVertical);
        }
        float f;
        if (getFloat (a, "decrease-step-value", f))
            m->setDecreaseStepValue (f);
        return true;
    }
};

class CMovieBitmapCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CMovieBitmap"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CMovieBitmap (CRect (0, 0, 0, 0), nullptr, -1, 0, 0, nullptr);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription*) const override
    {
        auto* m = dynamic_cast<CMovieBitmap*> (view);
        if (!m)
            return true;
        float h = 0;
        // The image height falls back to the view height when the attribute is missing, unreadable
        // or not positive. That height then divides the background bitmap into frames when no
        // count is given.
        if (!(getFloat (a, "height-of-one-image", h) && h > 0))
            h = static_cast<float> (m->getViewSize().getHeight());
        m->setHeightOfOneImage (h);
        int32 n = 0;
        getCount (a, "sub-pixmaps", kMaxFrames, n);
        if (n == 0 && m->getDrawBackground() && h > 0)
            n = static_cast<int32> (m->getDrawBackground()->getHeight() / h);
        m->setNumSubPixmaps (std::max (n, int32 (1)));
        return true;
    }
};

class CAnimationSplashScreenCreator : public ViewCreatorAdapter
{
public:
    IdStringPtr getViewName() const override { return "CAnimationSplashScreen"; }
    IdStringPtr getBaseViewName() const override { return "CControl"; }
    CView* create (const UIAttributes&, const IUIDescription*) const override
    {
        return new CAnimationSplashScreen (CRect (0, 0, 0, 0), -1, nullptr, nullptr);
    }
    bool apply (CView* view, const UIAttributes& a, const IUIDescription* d) const override
    {
        auto* s = dynamic_cast<CAnimationSplashScreen*> (view);
        if (!s)
            return true;
        CBitmapRef b;
        if (getBitmap (a, "splash-bitmap", d, b))
            s->setSplashBitmap (b);
        // Origin and size start from the current splash rectangle, so giving only one of them
        // keeps the other; a negative width or height fails the view.
        CPoint origin = s->getSplashRect().getTopLeft(), size = s->getSplashRect().getSize();
        bool hasOrigin, hasSize;
        if (!getBoundedPoint (a, "splash-origin", origin, hasOrigin) ||
            !getBoundedPoint (a, "splash-size", size, hasSize) || size.x < 0 || size.y < 0)
            return false;
        if (hasOrigin || hasSize)
            s->setSplashRect (CRect (origin, size));
        int32 i;
        // Limits of 16 and 60000 go to getCount for the animation index and the animation time.
        if (getCount (a, "animation-index", 16, i))
            s->setAnimationIndex (static_cast<uint32> (i));
        if (getCount (a, "animation-time", 60000, i))
            s->setAnimationTime (static_cast<uint32> (i));
        return true;
    }
};

} // namespace

void registerControlViewCreators()
{
    // The creators are function statics because the registry keeps only their addresses; they live
    // until program exit, so those pointers stay valid.
    static CControlCreator control;
    static CSliderCreator slider;
    static CAnimKnobCreator animKnob;
    static COnOffButtonCreator onOff;
    static CKickButtonCreator kick;
    static CVuMeterCreator vu;
    static CMovieBitmapCreator movie;
    static CAnimationSplashScreenCreator splash;
    // Registered in this order under their own names; a name already filed by another creator is
    // replaced.
    for (const IViewCreator* c : std::initializer_list<const IViewCreator*>{
             &control, &slider, &animKnob, &onOff, &kick, &vu, &movie, &splash})
        UIViewFactory::registerViewCreator (*c);
}

} // namespace VSTGUI
