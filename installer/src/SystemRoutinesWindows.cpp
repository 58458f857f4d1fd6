// Windows file writes and elevated batch-file starts for the installer.
#include "SystemRoutines.h"

#include "PlatformWindows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The other Windows headers need windows.h first.
#include <shellapi.h>

#include <filesystem>
#include <system_error>

namespace Installer
{

namespace
{

// GetLastError codes belong to the system category.
[[noreturn]] void fail (const char* operation, const std::string& path, DWORD error)
{
    throw std::filesystem::filesystem_error (operation, path,
                                             std::error_code (int (error), std::system_category()));
}

} // namespace

// Windows has no POSIX mode bits, so the mode argument is ignored here.
void WriteBytesToFile (const std::string& path, const char* data, int32_t length, unsigned)
{
    if (length < 0)
        fail ("write", path, ERROR_INVALID_PARAMETER);
    // CREATE_NEW refuses an existing file; opening the reparse point itself never follows a link.
    HANDLE file = CreateFileW (widePath (path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail ("create", path, GetLastError());
    DWORD written = 0;
    // A single WriteFile call must store every byte. A short count fails even when the call itself
    // succeeded.
    if (!WriteFile (file, data, DWORD (length), &written, nullptr) || written != DWORD (length))
    {
        DWORD error = GetLastError();
        CloseHandle (file);
        // When no error code was set, ERROR_WRITE_FAULT is reported instead, so the error_code
        // never reads as success.
        fail ("write", path, error ? error : ERROR_WRITE_FAULT);
    }
    // A failed CloseHandle is reported as a write failure.
    if (!CloseHandle (file))
        fail ("write", path, GetLastError());
}

int RunElevated (const std::vector<std::string>& arguments)
{
    // Only a lone batch file can be started. Any other argument count gives -1 without launching
    // anything.
    if (arguments.size() != 1)
        return -1;
    std::wstring file = widePath (arguments[0]);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // NOCLOSEPROCESS returns the process handle to wait on, NOASYNC makes the launch finish before
    // the call returns, and FLAG_NO_UI suppresses error dialogs.
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    // The "runas" verb asks the shell to start the file elevated.
    execute.lpVerb = L"runas";
    execute.lpFile = file.c_str();
    execute.nShow = SW_HIDE;
    // A launch can succeed without a process handle; then there is nothing to wait on, so it
    // counts as a failure.
    if (!ShellExecuteExW (&execute) || execute.hProcess == nullptr)
        return -1;
    DWORD code = 0;
    // The exit code is read only after the wait has seen the process end.
    bool ended = WaitForSingleObject (execute.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess (execute.hProcess, &code);
    // The handle is closed on both paths, whether or not the wait succeeded.
    CloseHandle (execute.hProcess);
    return ended ? int (code) : -1;
}

} // namespace Installer
