// A Windows program for the setup program's tests under wine: starts the program named on its
// command line with a restricted token (never elevated), waits for it, then follows the copies it
// started: every message they show is read out and closed. One line for each: "first <code>",
// "text <static text>", "copy <code>", then "copies <count>", or "still running" after the limit.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The other Windows headers need windows.h first.
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

std::string narrow (const std::wstring& text)
{
    int length = WideCharToMultiByte (CP_UTF8, 0, text.data(), int (text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out (size_t (length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte (CP_UTF8, 0, text.data(), int (text.size()), out.data(), length,
                             nullptr, nullptr);
    return out;
}

void say (const std::string& line)
{
    std::printf ("%s\n", line.c_str());
    std::fflush (stdout);
}

// The processes running the program's file, by id.
std::vector<DWORD> copiesOf (const std::wstring& file, DWORD except)
{
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW (snapshot, &entry); more;
         more = Process32NextW (snapshot, &entry))
        if (entry.th32ProcessID != except && lstrcmpiW (entry.szExeFile, file.c_str()) == 0)
            found.push_back (entry.th32ProcessID);
    CloseHandle (snapshot);
    return found;
}

struct Search
{
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectWindow (HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*> (context);
    DWORD owner = 0;
    GetWindowThreadProcessId (window, &owner);
    if (owner == search->process && IsWindowVisible (window))
        search->windows.push_back (window);
    return TRUE;
}

BOOL CALLBACK sayText (HWND child, LPARAM)
{
    wchar_t kind[64];
    GetClassNameW (child, kind, 64);
    if (lstrcmpiW (kind, L"Static") == 0)
    {
        wchar_t text[4096];
        int length = GetWindowTextW (child, text, 4096);
        if (length > 0)
        {
            std::string line = narrow (std::wstring (text, size_t (length)));
            for (char& c : line)
                if (c == '\n' || c == '\r')
                    c = '|';
            say ("text " + line);
        }
    }
    return TRUE;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW (GetCommandLineW(), &argc);
    if (!argv || argc < 2)
    {
        say ("usage: restricted-launcher PROGRAM [ARGUMENT...]");
        return 2;
    }
    std::wstring command;
    for (int i = 1; i < argc; ++i)
        command += (i > 1 ? L" \"" : L"\"") + std::wstring (argv[i]) + L"\"";
    std::wstring program = argv[1];
    std::wstring file = program.substr (program.find_last_of (L"\\/") + 1);

    // The limited half of the user's token where the system links one (wine does), restricted
    // further; else a restricted copy of the token itself.
    HANDLE token = nullptr, base = nullptr, limited = nullptr;
    if (!OpenProcessToken (GetCurrentProcess(), TOKEN_ALL_ACCESS, &token))
    {
        say ("no token: " + std::to_string (GetLastError()));
        return 1;
    }
    TOKEN_LINKED_TOKEN linked{};
    DWORD length = 0;
    HANDLE primary = nullptr;
    if (GetTokenInformation (token, TokenLinkedToken, &linked, sizeof linked, &length) &&
        DuplicateTokenEx (linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                          TokenPrimary, &primary))
        base = primary;
    else
        base = token;
    if (!CreateRestrictedToken (base, DISABLE_MAX_PRIVILEGE | LUA_TOKEN, 0, nullptr, 0, nullptr, 0,
                                nullptr, &limited))
    {
        say ("no restricted token: " + std::to_string (GetLastError()));
        return 1;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessAsUserW (limited, nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started))
    {
        say ("not started: " + std::to_string (GetLastError()));
        return 1;
    }
    WaitForSingleObject (started.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess (started.hProcess, &code);
    say ("first " + std::to_string (int (code)));

    // The copies: each one's messages are read and closed; it must then end by itself.
    std::map<DWORD, HANDLE> copies;
    std::set<HWND> closed;
    int ended = 0;
    for (DWORD waited = 0; waited < 30000; waited += 200)
    {
        for (DWORD id : copiesOf (file, started.dwProcessId))
            if (!copies.count (id))
                copies[id] =
                    OpenProcess (SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        for (auto at = copies.begin(); at != copies.end();)
        {
            Search search{at->first, {}};
            EnumWindows (collectWindow, reinterpret_cast<LPARAM> (&search));
            for (HWND window : search.windows)
                if (closed.insert (window).second)
                {
                    EnumChildWindows (window, sayText, 0);
                    PostMessageW (window, WM_CLOSE, 0, 0);
                }
            if (at->second && WaitForSingleObject (at->second, 0) == WAIT_OBJECT_0)
            {
                GetExitCodeProcess (at->second, &code);
                say ("copy " + std::to_string (int (code)));
                CloseHandle (at->second);
                at->second = nullptr;
                ++ended;
            }
            ++at;
        }
        bool running = false;
        for (const auto& [id, handle] : copies)
            running = running || handle != nullptr;
        if (!running && waited >= 3000)
        {
            say ("copies " + std::to_string (ended));
            return 0;
        }
        Sleep (200);
    }
    say ("still running");
    return 1;
}
