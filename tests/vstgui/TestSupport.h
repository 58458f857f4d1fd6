// Shared pieces of the editor tests: PNG fixtures made on the fly, a resource table, a recording
// listener.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include <string>
#include <vector>

namespace TestSupport
{

// A PNG of frames stacked vertically, each filled with one colour.
std::vector<unsigned char> makeStripPng (int width, int frameHeight,
                                         const std::vector<VSTGUI::CColor>& frames);

// Images the tests' lookup answers, by upper-case file name; registering installs the lookup.
void addResource (const std::string& upperName, std::vector<unsigned char> bytes);
void clearResources();

// Premultiplied ARGB of an opaque colour, as the offscreen surface stores it.
inline uint32_t argb (const VSTGUI::CColor& c)
{
    return (0xFFu << 24) | (uint32_t (c.red) << 16) | (uint32_t (c.green) << 8) | c.blue;
}

struct Recorder : VSTGUI::IControlListener
{
    void valueChanged (VSTGUI::CControl* c) override
    {
        events.push_back ("value " + std::to_string (c->getTag()));
        values.push_back (c->getValue());
    }
    void controlBeginEdit (VSTGUI::CControl* c) override
    {
        events.push_back ("begin " + std::to_string (c->getTag()));
    }
    void controlEndEdit (VSTGUI::CControl* c) override
    {
        events.push_back ("end " + std::to_string (c->getTag()));
    }
    std::vector<std::string> events;
    std::vector<float> values;
};

} // namespace TestSupport
