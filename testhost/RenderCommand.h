// The command lines of `klarvine-host render` and `klarvine-host params` (built off Windows,
// where libsndfile and the terminal calls are).
#pragma once

namespace TestHost
{

// argv[1] is the command's name; `usage` is the program's whole usage text, shown by --help.
// Answers the exit status: 0 done, 1 failed, 2 a usage error.
int renderCommand (int argc, char** argv, const char* usage);
int paramsCommand (int argc, char** argv, const char* usage);

} // namespace TestHost
