// The PNG files linked into the module, found by file name in upper case.
#pragma once

#include <cstddef>

namespace Resource
{

struct EmbeddedFile
{
    const char* name; // the file name in upper case, "KNOB1_THIN_2X.PNG"
    const unsigned char* data;
    std::size_t size;
};

// False, with nothing written, when the module carries no file of that name.
bool findEmbedded (const char* upperCaseFileName, EmbeddedFile& out);

// Every file the module carries, in table order (Linux only; Windows keeps them as resources).
std::size_t embeddedCount();
EmbeddedFile embeddedAt (std::size_t index);

} // namespace Resource
