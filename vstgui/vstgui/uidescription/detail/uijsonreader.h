// Reads a JSON UI description into an ordered tree; anything but objects and strings is refused.
#pragma once

#include "uinode.h"
#include <cstddef>
#include <string>

namespace VSTGUI
{
namespace Detail
{

struct UIJsonLimits
{
    std::size_t maxBytes{16u << 20};
    std::size_t maxDepth{64};
    std::size_t maxNodes{1u << 20};
};

// True and a filled root on success. On failure the root is empty and error says why.
bool readUIJson (const char* data, std::size_t size, UINode& root, std::string& error,
                 const UIJsonLimits& limits = {});

} // namespace Detail
} // namespace VSTGUI
