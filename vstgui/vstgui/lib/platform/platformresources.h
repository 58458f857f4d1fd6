// Stand-in for VSTGUI's resource access: bitmaps come only from a lookup the embedder registers.
#pragma once

#include <cstddef>

namespace VSTGUI
{

struct ResourceData
{
    const unsigned char* data;
    std::size_t size;
};

// Answers the bytes of the image whose file name, upper-cased, is given ("KNOB1_THIN.PNG").
using ResourceLookup = bool (*) (const char* upperCaseFileName, ResourceData& out);

// The module registers its own lookup at load; tests and tools may register theirs. Null clears.
void setResourceLookup (ResourceLookup lookup);

// Upper-cases the name and asks the registered lookup; false without a lookup or a match.
bool findResource (const char* fileName, ResourceData& out);

} // namespace VSTGUI
