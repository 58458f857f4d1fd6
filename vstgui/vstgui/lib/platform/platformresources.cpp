// The registered resource lookup; file names are matched by their upper-cased form only.
#include "platformresources.h"

#include <string>

namespace VSTGUI
{

namespace
{
ResourceLookup gLookup = nullptr;
constexpr std::size_t kMaxResourceName = 255;
} // namespace

void setResourceLookup (ResourceLookup lookup)
{
    gLookup = lookup;
}

bool findResource (const char* fileName, ResourceData& out)
{
    out = {nullptr, 0};
    if (!gLookup || !fileName)
        return false;
    std::string upper;
    for (const char* p = fileName; *p; ++p)
    {
        // A path is never a file name of the module's images: no folders, no parent steps.
        if (*p == '/' || *p == '\\' || upper.size() >= kMaxResourceName)
            return false;
        char c = *p;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char> (c - 'a' + 'A');
        upper.push_back (c);
    }
    if (upper.empty())
        return false;
    if (!gLookup (upper.c_str(), out))
        return false;
    return out.data != nullptr && out.size > 0;
}

} // namespace VSTGUI
