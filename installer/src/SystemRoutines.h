// File writes and program starts with the installer's rights, every result checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Installer
{

// Creates the file (never an existing one, never through a link), writes all bytes and closes it.
// `mode` gives the access bits on POSIX systems, whatever the umask. Throws
// std::filesystem::filesystem_error naming the operation and the path.
void WriteBytesToFile (const std::string& path, const char* data, int32_t length,
                       unsigned mode = 0600);

// Runs the program with the installer's rights, hidden, and waits for it. The first element is the
// program (on Windows a batch file, and the only element); no shell reads the elements. Returns the
// exit status, or -1 when the program could not be started or did not end normally.
int RunElevated (const std::vector<std::string>& arguments);

} // namespace Installer
