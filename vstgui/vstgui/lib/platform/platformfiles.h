// Reading the UI description's file: each platform opens and reads it in its own way.
#pragma once

#include <cstddef>
#include <string>

namespace VSTGUI
{

// The whole file at path (UTF-8) into data; false, with a one-line reason naming the path in
// error, when it is no regular file, is empty, is larger than maxBytes or cannot be read.
bool readDescriptionFile (const std::string& path, std::size_t maxBytes, std::string& data,
                          std::string& error);

} // namespace VSTGUI
