// The description's control tags: one key per parameter, its title with the blanks removed.
#pragma once

#include "ParamIds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Resource
{

struct ControlTagRow
{
    const char* key;
    int32_t tag;
};

// The history keys "~Max000Vu" and "~Min000Vu" name kTagHistoryMaxFirst and
// kTagHistoryMinFirst; column c is that tag + c.
constexpr std::size_t kNamedTagCount = 63;
constexpr std::size_t kControlTagCount = kNamedTagCount + 2 * ParamIds::kScopeColumnCount;

// "~Max%03dVu" and "~Min%03dVu" for a scope column.
std::string historyMaxKey (int column);
std::string historyMinKey (int column);

// All 639 entries, sorted by key as the description stores them.
std::vector<std::pair<std::string, int32_t>> controlTags();

} // namespace Resource
