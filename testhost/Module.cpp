// Loading a module the way a DAW does: the shared library, its entry point, its factory.
#include "TestHost.h"

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace TestHost
{

namespace
{

#if defined(_WIN32)
// Converts UTF-8 to UTF-16 for LoadLibraryW in two passes: the first asks for the length including
// the terminator, the second converts into a buffer of that size.
std::wstring widen (const std::string& text)
{
    int length = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // A failed length query returns 0, which still leaves a one-character buffer; the resize below
    // then gives an empty string.
    std::wstring wide (static_cast<size_t> (length > 0 ? length : 1), L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    // Drops the terminator the conversion wrote, so the wstring's length is that of the text.
    wide.resize (wcslen (wide.c_str()));
    return wide;
}

// On failure, returns null and fills error with the path and the system error code.
void* openLibrary (const std::string& path, std::string& error)
{
    HMODULE handle = LoadLibraryW (widen (path).c_str());
    if (!handle)
        error = "cannot load " + path + " (error " + std::to_string (GetLastError()) + ")";
    return reinterpret_cast<void*> (handle);
}

void* symbol (void* library, const char* name)
{
    return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
}

void closeLibrary (void* library)
{
    FreeLibrary (static_cast<HMODULE> (library));
}

// Windows hosts call InitDll after loading and ExitDll before unloading, when exported.
bool enterModule (void* library)
{
    using InitProc = bool (*)();
    auto init = reinterpret_cast<InitProc> (symbol (library, "InitDll"));
    // A module that exports no InitDll counts as entered. One whose InitDll returns false does
    // not, and load then closes it.
    return !init || init();
}

void exitModule (void* library)
{
    using ExitProc = bool (*)();
    if (auto exit = reinterpret_cast<ExitProc> (symbol (library, "ExitDll")))
        exit();
}
#else
void* openLibrary (const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps the module's symbols from being used to resolve libraries loaded later.
    void* handle = dlopen (path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
    {
        const char* reason = dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    }
    return handle;
}

void* symbol (void* library, const char* name)
{
    return dlsym (library, name);
}

void closeLibrary (void* library)
{
    dlclose (library);
}

// Linux hosts must call ModuleEntry with the handle before anything else, ModuleExit last.
bool enterModule (void* library)
{
    using EntryProc = bool (*) (void*);
    auto entry = reinterpret_cast<EntryProc> (symbol (library, "ModuleEntry"));
    // Unlike the Windows path, a missing ModuleEntry is a failure: the handle must be passed
    // before anything else.
    return entry && entry (library);
}

void exitModule (void* library)
{
    using ExitProc = bool (*)();
    if (auto exit = reinterpret_cast<ExitProc> (symbol (library, "ModuleExit")))
        exit();
}
#endif

} // namespace

// Maps a bundle path to its binary. A regular file is returned as is. Otherwise the bundle's stem
// names the library under Contents. Example: "/p/Foo.vst3/" has no filename, becomes
// "/p/Foo.vst3", and gives "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
std::string Module::libraryInBundle (const std::string& bundlePath)
{
    namespace fs = std::filesystem;
    fs::path bundle (bundlePath);
    std::error_code failed;
    // The error_code overload keeps a missing path from throwing; such a path is then treated as a
    // bundle directory.
    if (fs::is_regular_file (bundle, failed))
        return bundle.string();
    if (!bundle.has_filename())
        bundle = bundle.parent_path();
    std::string name = bundle.stem().string();
#if defined(_WIN32)
    return (bundle / "Contents" / "x86_64-win" / (name + ".vst3")).string();
#else
    return (bundle / "Contents" / "x86_64-linux" / (name + ".so")).string();
#endif
}

// Order: open the library, run the module entry, then fetch the factory. Every failure returns
// null with error set.
std::unique_ptr<Module> Module::load (const std::string& bundlePath, std::string& error)
{
    error.clear();
    std::unique_ptr<Module> module (new Module);
    module->path = libraryInBundle (bundlePath);
    module->library = openLibrary (module->path, error);
    if (!module->library)
        return nullptr;
    if (!enterModule (module->library))
    {
        error = "the module entry of " + module->path + " failed";
        // The entry failed, so ModuleExit or ExitDll is not called. The library is closed here and
        // cleared, so the destructor leaves it alone.
        closeLibrary (module->library);
        module->library = nullptr;
        return nullptr;
    }
    module->getFactory =
        reinterpret_cast<GetFactoryProc> (symbol (module->library, "GetPluginFactory"));
    if (module->getFactory)
        module->pluginFactory = module->getFactory();
    // Covers both a module without GetPluginFactory and a GetPluginFactory that returns null.
    if (!module->pluginFactory)
    {
        error = module->path + " has no plug-in factory";
        return nullptr; // the destructor leaves the module
    }
    return module;
}

// Releases the reference this Module held, then asks the module for a factory again. Returns false
// when none comes back.
bool Module::renewFactory()
{
    if (pluginFactory)
        pluginFactory->release();
    pluginFactory = getFactory ? getFactory() : nullptr;
    return pluginFactory != nullptr;
}

// The factory is released before the exit call and the unload, while its code is still mapped.
Module::~Module()
{
    if (pluginFactory)
        pluginFactory->release();
    if (library)
    {
        exitModule (library);
        closeLibrary (library);
    }
}

// Entry i matches factory class i. info stays zeroed without IPluginFactory2, and hasUnicode is
// false without IPluginFactory3 or when its call fails.
std::vector<ClassInfo> listClasses (Steinberg::IPluginFactory* factory)
{
    using namespace Steinberg;
    std::vector<ClassInfo> classes;
    if (!factory)
        return classes;
    FUnknownPtr<IPluginFactory2> factory2 (factory);
    FUnknownPtr<IPluginFactory3> factory3 (factory);
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        ClassInfo entry{};
        if (factory2)
            factory2->getClassInfo2 (i, &entry.info);
        if (factory3)
            entry.hasUnicode = factory3->getClassInfoUnicode (i, &entry.unicode) == kResultOk;
        classes.push_back (entry);
    }
    return classes;
}

} // namespace TestHost
