// The module's files on Linux: a table of name, first byte and end, assembled with the files'
// bytes by the build.
#include "EmbeddedResources.h"

#include <cstdint>
#include <cstring>

namespace
{
struct TableEntry
{
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};
} // namespace

extern "C" const TableEntry klarvineResourceTable[];
extern "C" const int32_t klarvineResourceCount;

namespace Resource
{

std::size_t embeddedCount()
{
    return static_cast<std::size_t> (klarvineResourceCount);
}

EmbeddedFile embeddedAt (std::size_t index)
{
    const TableEntry& e = klarvineResourceTable[index];
    return {e.name, e.begin, static_cast<std::size_t> (e.end - e.begin)};
}

bool findEmbedded (const char* upperCaseFileName, EmbeddedFile& out)
{
    if (upperCaseFileName == nullptr)
        return false;
    for (std::size_t i = 0; i < embeddedCount(); ++i)
        if (std::strcmp (klarvineResourceTable[i].name, upperCaseFileName) == 0)
        {
            out = embeddedAt (i);
            return true;
        }
    return false;
}

} // namespace Resource
