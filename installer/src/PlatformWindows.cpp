// The Windows layer of the setup program.
#include "PlatformWindows.h"

#include "SystemRoutines.h"
#include "WindowsTexts.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The other Windows headers need windows.h first.
#include <exdisp.h>
#include <sddl.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Installer
{

namespace
{

[[noreturn]] void fail (const std::string& what, DWORD error = GetLastError())
{
    throw std::runtime_error (what + " (Windows error " + std::to_string (error) + ")");
}

// Removes a folder tree; links and junctions inside it, or in its place, are removed themselves,
// never followed.
bool removeTree (const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW (path.c_str(), attributes & ~DWORD (FILE_ATTRIBUTE_READONLY));
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW ((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE)
        {
            bool removed = true;
            do
            {
                std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    removed = removeTree (path + L"\\" + name) && removed;
            } while (FindNextFileW (search, &found));
            FindClose (search);
            if (!removed)
                return false;
        }
    }
    return folder ? RemoveDirectoryW (path.c_str()) != 0 : DeleteFileW (path.c_str()) != 0;
}

void createFolders (const std::wstring& path)
{
    size_t at = path.find (L'\\', 3); // after the drive's root
    while (true)
    {
        std::wstring part = path.substr (0, at);
        if (!CreateDirectoryW (part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            fail ("create folder " + narrowPath (part));
        if (at == std::wstring::npos)
            break;
        at = path.find (L'\\', at + 1);
    }
    DWORD attributes = GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        fail ("not a folder: " + narrowPath (path), ERROR_DIRECTORY);
}

// The system's temporary folder without its final backslash.
std::wstring temporaryFolder()
{
    wchar_t buffer[MAX_PATH];
    DWORD length = GetTempPathW (MAX_PATH, buffer);
    if (length == 0)
        fail ("temporary folder query");
    if (length >= MAX_PATH)
        fail ("temporary folder path longer than the buffer", ERROR_INSUFFICIENT_BUFFER);
    std::wstring path (buffer, length);
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    DWORD attributes = GetFileAttributesW (path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail ("temporary folder does not exist: " + narrowPath (path), ERROR_PATH_NOT_FOUND);
    return path;
}

// The VST 3 folder that holds the bundle folder.
std::wstring vst3Folder()
{
    std::wstring bundle = widePath (kWindowsBundleFolder);
    return bundle.substr (0, bundle.rfind (L'\\'));
}

// Creates a folder named `stem` and 16 random hexadecimal digits; returns ERROR_SUCCESS or the
// error of the last attempt.
DWORD createUniqueFolder (const std::wstring& stem, SECURITY_ATTRIBUTES* security,
                          std::wstring& folder)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        unsigned high = 0, low = 0;
        if (rand_s (&high) != 0 || rand_s (&low) != 0)
            return ERROR_GEN_FAILURE;
        wchar_t digits[20];
        swprintf (digits, 20, L"%08x%08x", high, low);
        folder = stem + digits;
        if (CreateDirectoryW (folder.c_str(), security))
            return ERROR_SUCCESS;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return GetLastError();
    }
    return ERROR_ALREADY_EXISTS;
}

// Removes the folders named with the prefix in `parent` that were created before `start` (links
// and junctions are left alone).
void removeStale (const std::wstring& parent, const std::wstring& prefix, const FILETIME& start)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW ((parent + L"\\" + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (folder && CompareFileTime (&found.ftCreationTime, &start) < 0)
            removeTree (parent + L"\\" + found.cFileName);
    } while (FindNextFileW (search, &found));
    FindClose (search);
}

// A COM interface pointer released when it goes out of scope.
template <typename T> class ComPtr
{
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (pointer)
            pointer->Release();
    }
    ComPtr (const ComPtr&) = delete;
    ComPtr& operator= (const ComPtr&) = delete;
    T* operator->() const { return pointer; }
    T** put() { return &pointer; }
    void** putVoid() { return reinterpret_cast<void**> (&pointer); }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T* pointer = nullptr;
};

// The desktop's shell runs as the user who logged on, unelevated; asking it to open the address
// keeps the browser out of the installer's elevated rights.
bool shellExecuteUnelevated (const std::wstring& url)
{
    bool startedCom = SUCCEEDED (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED));
    bool opened = false;
    {
        ComPtr<IShellWindows> windows;
        ComPtr<IDispatch> desktop;
        ComPtr<IServiceProvider> provider;
        ComPtr<IShellBrowser> browser;
        ComPtr<IShellView> view;
        ComPtr<IDispatch> background;
        ComPtr<IShellFolderViewDual> folderView;
        ComPtr<IDispatch> application;
        ComPtr<IShellDispatch2> shell;
        VARIANT location;
        VariantInit (&location);
        VARIANT empty;
        VariantInit (&empty);
        long handle = 0;
        BSTR file = SysAllocString (url.c_str());
        BSTR verb = SysAllocString (L"open");
        VARIANT verbArgument;
        VariantInit (&verbArgument);
        verbArgument.vt = VT_BSTR;
        verbArgument.bstrVal = verb;
        VARIANT show;
        VariantInit (&show);
        show.vt = VT_I4;
        show.lVal = SW_SHOWNORMAL;

        opened = file && verb &&
                 SUCCEEDED (CoCreateInstance (CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                              IID_IShellWindows, windows.putVoid())) &&
                 windows->FindWindowSW (&location, &empty, SWC_DESKTOP, &handle, SWFO_NEEDDISPATCH,
                                        desktop.put()) == S_OK &&
                 desktop &&
                 SUCCEEDED (desktop->QueryInterface (IID_IServiceProvider, provider.putVoid())) &&
                 SUCCEEDED (provider->QueryService (SID_STopLevelBrowser, IID_IShellBrowser,
                                                    browser.putVoid())) &&
                 SUCCEEDED (browser->QueryActiveShellView (view.put())) &&
                 SUCCEEDED (
                     view->GetItemObject (SVGIO_BACKGROUND, IID_IDispatch, background.putVoid())) &&
                 SUCCEEDED (
                     background->QueryInterface (IID_IShellFolderViewDual, folderView.putVoid())) &&
                 SUCCEEDED (folderView->get_Application (application.put())) &&
                 SUCCEEDED (application->QueryInterface (IID_IShellDispatch2, shell.putVoid())) &&
                 SUCCEEDED (shell->ShellExecute (file, empty, empty, verbArgument, show));
        SysFreeString (file);
        SysFreeString (verb);
    }
    if (startedCom)
        CoUninitialize();
    return opened;
}

// One value under the uninstall key, from the 64-bit view that the system's REG writes.
bool readUninstallValue (const char* name, std::string& data)
{
    std::string subkey =
        std::string (kUninstallKey).substr (std::string ("HKEY_LOCAL_MACHINE\\").size());
    HKEY key = nullptr;
    if (RegOpenKeyExA (HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                       &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool found =
        RegGetValueA (key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS;
    std::string buffer (size, '\0');
    found = found && RegGetValueA (key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer.data(),
                                   &size) == ERROR_SUCCESS;
    RegCloseKey (key);
    if (found)
        data.assign (buffer.data());
    return found;
}

} // namespace

namespace
{

// The path in the code page, exactly; false when the page cannot hold it.
bool encodePath (UINT page, const std::wstring& path, std::string& narrow)
{
    narrow.clear();
    if (path.empty())
        return true;
    // A UTF-8 code page carries every path, but refuses the best-fit flag and the lossy report.
    bool utf8 = page == CP_UTF8;
    DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL* report = utf8 ? nullptr : &lossy;
    int length = WideCharToMultiByte (page, flags, path.data(), int (path.size()), nullptr, 0,
                                      nullptr, report);
    narrow.assign (size_t (length), '\0');
    return length > 0 && !lossy &&
           WideCharToMultiByte (page, flags, path.data(), int (path.size()), narrow.data(), length,
                                nullptr, report) == length &&
           !lossy;
}

// The path for a message, as near as the system's code page comes.
std::string shownPath (const std::wstring& path)
{
    int length = WideCharToMultiByte (CP_ACP, 0, path.data(), int (path.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string shown (size_t (length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte (CP_ACP, 0, path.data(), int (path.size()), shown.data(), length,
                             nullptr, nullptr);
    return shown;
}

} // namespace

std::string narrowPath (const std::wstring& path)
{
    std::string narrow;
    if (!encodePath (CP_ACP, path, narrow))
        throw std::runtime_error ("Cannot use " + shownPath (path) + ": the system's code page (" +
                                  std::to_string (GetACP()) + ") cannot hold its name");
    return narrow;
}

std::string batchFileText (const std::string& path)
{
    std::string text;
    if (!encodePath (GetOEMCP(), widePath (path), text))
        throw std::runtime_error ("Cannot write " + path +
                                  " into a batch file: cmd reads batch files in code page " +
                                  std::to_string (GetOEMCP()) + ", which cannot hold its name");
    return text;
}

void attachParentConsole()
{
    if (!AttachConsole (ATTACH_PARENT_PROCESS))
        return;
    auto reopen = [] (DWORD which, FILE* stream)
    {
        HANDLE handle = GetStdHandle (which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || _fileno (stream) < 0)
            (void)!_wfreopen (L"CONOUT$", L"w", stream);
    };
    reopen (STD_OUTPUT_HANDLE, stdout);
    reopen (STD_ERROR_HANDLE, stderr);
}

std::wstring widePath (const std::string& path)
{
    if (path.empty())
        return {};
    int length = MultiByteToWideChar (CP_ACP, MB_ERR_INVALID_CHARS, path.data(), int (path.size()),
                                      nullptr, 0);
    std::wstring wide (size_t (length), L'\0');
    if (length == 0 || MultiByteToWideChar (CP_ACP, MB_ERR_INVALID_CHARS, path.data(),
                                            int (path.size()), wide.data(), length) != length)
        throw std::runtime_error ("Cannot use " + path +
                                  ": it is not valid in the system's code page");
    return wide;
}

bool WindowsPlatform::isElevated()
{
    HANDLE token = nullptr;
    bool elevated = false;
    if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
    {
        TOKEN_ELEVATION elevation{};
        DWORD length = sizeof elevation;
        if (GetTokenInformation (token, TokenElevation, &elevation, sizeof elevation, &length))
            elevated = elevation.TokenIsElevated != 0;
    }
    if (token)
        CloseHandle (token);
    return elevated;
}

std::string WindowsPlatform::relaunchElevated (const std::string& executable)
{
    std::string marker = std::string ("--") + kRelaunchedSwitch;
    HINSTANCE result = ShellExecuteA (nullptr, "runas", executable.c_str(), marker.c_str(), nullptr,
                                      SW_SHOWNORMAL);
    // A declined prompt is the user's answer: no error is shown for it.
    DWORD error = GetLastError();
    if (reinterpret_cast<INT_PTR> (result) > 32 || error == ERROR_CANCELLED)
        return {};
    return "The system did not start \"" + executable + "\" (Windows error " +
           std::to_string (error) + ").";
}

bool WindowsPlatform::openBrowserAsUser (const std::string& url)
{
    return shellExecuteUnelevated (widePath (url));
}

std::string WindowsPlatform::bundleFolder() const
{
    return kWindowsBundleFolder;
}

namespace
{

// What cmd would find for "tar": the current folder first, then each folder of PATH, trying
// each extension of PATHEXT.
bool tarIsThere()
{
    auto variable = [] (const wchar_t* name, const wchar_t* otherwise)
    {
        DWORD length = GetEnvironmentVariableW (name, nullptr, 0);
        if (length == 0)
            return std::wstring (otherwise);
        std::wstring value (length, L'\0');
        value.resize (GetEnvironmentVariableW (name, value.data(), length));
        return value;
    };
    std::wstring folders = L".;" + variable (L"PATH", L"");
    std::wstring extensions = variable (L"PATHEXT", L".COM;.EXE;.BAT;.CMD");
    for (size_t at = 0; at <= extensions.size();)
    {
        size_t end = extensions.find (L';', at);
        if (end == std::wstring::npos)
            end = extensions.size();
        std::wstring extension = extensions.substr (at, end - at);
        wchar_t found[MAX_PATH];
        if (!extension.empty() &&
            SearchPathW (folders.c_str(), L"tar", extension.c_str(), MAX_PATH, found, nullptr) > 0)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

void WindowsPlatform::checkBeforeChanges()
{
    // The bundle folder is fixed and plain; this refuses it should it ever change for the worse.
    batchLinePath (kWindowsBundleFolder);
    // The archive lies in the temporary folder, and its path goes into a batch file.
    std::wstring temporary = temporaryFolder();
    batchFileText (narrowPath (temporary));
    if (!tarIsThere())
        throw std::runtime_error ("This setup program needs tar.exe (Windows 10 version 1803 or "
                                  "later)");
}

namespace
{

// An open lock file beside the bundle folder that nobody else may open; the system deletes it
// when the handle closes, however the run ends.
class WindowsInstallLock : public InstallLock
{
public:
    explicit WindowsInstallLock (HANDLE lockFile) : file (lockFile) {}
    ~WindowsInstallLock() override { CloseHandle (file); }
    WindowsInstallLock (const WindowsInstallLock&) = delete;
    WindowsInstallLock& operator= (const WindowsInstallLock&) = delete;

private:
    HANDLE file;
};

} // namespace

std::unique_ptr<InstallLock> WindowsPlatform::lockTarget()
{
    std::wstring parent = vst3Folder();
    createFolders (parent);
    std::wstring bundle = widePath (kWindowsBundleFolder);
    std::wstring path = parent + L"\\." + bundle.substr (bundle.rfind (L'\\') + 1) + L".lock";
    for (int attempt = 0;; ++attempt)
    {
        HANDLE file =
            CreateFileW (path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return std::make_unique<WindowsInstallLock> (file);
        DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            throw AnotherInstallRunning (narrowPath (parent));
        // The run before is closing it: it is being deleted.
        if (error != ERROR_ACCESS_DENIED || attempt == 40)
            fail ("lock " + narrowPath (path), error);
        Sleep (50);
    }
}

void WindowsPlatform::removeStaleFolders() noexcept
{
    FILETIME start{};
    GetSystemTimeAsFileTime (&start);
    try
    {
        removeStale (temporaryFolder(), widePath (kPrivatePrefix), start);
    }
    catch (...)
    {
    }
    removeStale (vst3Folder(), widePath (kStagingPrefix), start);
}

std::string WindowsPlatform::createPrivateFolder()
{
    std::wstring parent = temporaryFolder();
    // Refused before anything is created, so no folder is left behind that nobody removes.
    std::string narrowParent = narrowPath (parent);
    // SYSTEM and the Administrators group only, inherited by every file inside, no other entry.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW (
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr))
        fail ("build the private folder's access list");
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    std::wstring folder;
    DWORD error =
        createUniqueFolder (parent + L"\\" + widePath (kPrivatePrefix), &security, folder);
    LocalFree (descriptor);
    if (error != ERROR_SUCCESS)
        fail ("create a private folder in " + narrowParent, error);
    return narrowPath (folder);
}

std::string WindowsPlatform::createStagingFolder()
{
    std::wstring parent = vst3Folder();
    createFolders (parent);
    std::wstring folder;
    DWORD error = createUniqueFolder (parent + L"\\" + widePath (kStagingPrefix), nullptr, folder);
    if (error != ERROR_SUCCESS)
        fail ("create a staging folder in " + narrowPath (parent), error);
    return narrowPath (folder);
}

void WindowsPlatform::removeFolder (const std::string& folder) noexcept
{
    try
    {
        removeTree (widePath (folder));
    }
    catch (...)
    {
    }
}

void WindowsPlatform::unpackArchive (const std::string& privateFolder, const std::string& archive,
                                     const std::string& folder)
{
    batches.run (privateFolder, tarLine (batchFileText (archive), batchFileText (folder)),
                 RunElevated);
}

void WindowsPlatform::writeUninstallScript (const std::string& staging)
{
    std::string text = uninstallBatText();
    WriteBytesToFile (staging + "\\uninstall.bat", text.data(), int32_t (text.size()));
}

// Windows renames no folder over another: the old bundle steps aside first and comes back when the
// new one cannot take its place (a host holding the module open keeps it there). Both stay in the
// VST 3 folder, so each step is a rename on one volume.
void WindowsPlatform::swapIntoPlace (const std::string& staging)
{
    std::wstring bundle = widePath (kWindowsBundleFolder);
    std::wstring staged = widePath (staging);
    std::wstring aside = staged + L"-old";
    bool moved = MoveFileExW (bundle.c_str(), aside.c_str(), 0) != 0;
    if (!moved && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
        fail (std::string ("move the old bundle aside: ") + kWindowsBundleFolder);
    if (!MoveFileExW (staged.c_str(), bundle.c_str(), 0))
    {
        DWORD error = GetLastError();
        if (moved)
            MoveFileExW (aside.c_str(), bundle.c_str(), 0);
        fail (std::string ("put the new bundle in place: ") + kWindowsBundleFolder, error);
    }
    if (moved && !MoveFileExW (aside.c_str(), staged.c_str(), 0))
        removeTree (aside);
}

void WindowsPlatform::registerUninstallEntry (const std::string& privateFolder)
{
    batches.run (privateFolder, registrationLine(), RunElevated);
    checkRegistered (readUninstallValue);
}

std::unique_ptr<Platform> makeSystemPlatform()
{
    return std::make_unique<WindowsPlatform>();
}

} // namespace Installer
