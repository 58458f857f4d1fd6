// The module's files on Windows: its resources of type "PNG"; there is no table to walk.
#include "EmbeddedResources.h"

#include <windows.h>

namespace Resource
{

namespace
{
// Takes the module holding this function's own code, not the host executable, without raising its
// reference count.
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
    // The name stored is the caller's pointer, so it stays valid only as long as the caller's
    // string; the bytes point into the loaded module.
    out = {upperCaseFileName, static_cast<const unsigned char*> (bytes),
           static_cast<std::size_t> (SizeofResource (module, info))};
    return true;
}

// No table here: enumeration reports zero files and an empty entry.
std::size_t embeddedCount()
{
    return 0;
}
EmbeddedFile embeddedAt (std::size_t)
{
    return {};
}

} // namespace Resource
