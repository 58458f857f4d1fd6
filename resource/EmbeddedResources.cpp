// Linux: a table of name, first byte and end, assembled with the files' bytes by the build.
// Windows: the module's resources of type "PNG".
#include "EmbeddedResources.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

namespace
{
// One file in the build's table; end points one past its last byte, so the size is end minus
// begin.
struct TableEntry
{
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};
} // namespace

// Defined by the build with C linkage; the count says how many entries of the table are valid.
extern "C" const TableEntry klarvineResourceTable[];
extern "C" const int32_t klarvineResourceCount;
#endif

namespace Resource
{

#ifdef _WIN32

namespace
{
// Passing the address of this very function makes Windows return the module holding this code, so
// resources come from this library and not the host; the reference count is left unchanged.
HMODULE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                        reinterpret_cast<LPCSTR> (&thisModule), &module);
    return module;
}
} // namespace

bool findEmbedded (const char* upperCaseFileName, EmbeddedFile& out)
{
    if (upperCaseFileName == nullptr)
        return false;
    HMODULE module = thisModule();
    HRSRC info = FindResourceA (module, upperCaseFileName, "PNG");
    if (info == nullptr)
        return false;
    HGLOBAL handle = LoadResource (module, info);
    const void* bytes = handle ? LockResource (handle) : nullptr;
    if (bytes == nullptr)
        return false;
    out = {upperCaseFileName, static_cast<const unsigned char*> (bytes),
           static_cast<std::size_t> (SizeofResource (module, info))};
    return true;
}

// Resources are looked up by name only, so enumeration reports nothing and embeddedAt gives an
// all-empty file.
std::size_t embeddedCount()
{
    return 0;
}
EmbeddedFile embeddedAt (std::size_t)
{
    return {};
}

#else

std::size_t embeddedCount()
{
    return static_cast<std::size_t> (klarvineResourceCount);
}

EmbeddedFile embeddedAt (std::size_t index)
{
    // The index is not checked; callers keep it below embeddedCount().
    const TableEntry& e = klarvineResourceTable[index];
    return {e.name, e.begin, static_cast<std::size_t> (e.end - e.begin)};
}

bool findEmbedded (const char* upperCaseFileName, EmbeddedFile& out)
{
    if (upperCaseFileName == nullptr)
        return false;
    // Linear search with strcmp, so the match is exact and case sensitive; with duplicate names
    // the first entry wins.
    for (std::size_t i = 0; i < embeddedCount(); ++i)
        if (std::strcmp (klarvineResourceTable[i].name, upperCaseFileName) == 0)
        {
            out = embeddedAt (i);
            return true;
        }
    return false;
}

#endif

} // namespace Resource
