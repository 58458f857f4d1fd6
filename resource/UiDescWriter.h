// Writes the editor's UI description, VSTGUI's JSON form, from the layout tables.
#pragma once

#include <string>

namespace Resource
{

std::string writeUiDescription();

} // namespace Resource
