// Module-wide set-up and tear-down, run by the platform entry points (ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows).
bool InitModule ()
{
    return true;
}

bool DeinitModule ()
{
    return true;
}
