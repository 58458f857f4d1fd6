// The description's control tags: one key per parameter, its title with the blanks removed.
#pragma once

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

constexpr std::size_t kNamedTagCount = 63;
constexpr int kScopeColumns = 288;
constexpr int32_t kHistoryMaxTag = 1000; // tag of "~Max000Vu"; column c is tag + c
constexpr int32_t kHistoryMinTag = 2000;
constexpr std::size_t kControlTagCount = kNamedTagCount + 2 * kScopeColumns;

// "~Max%03dVu" and "~Min%03dVu" for a scope column.
std::string historyMaxKey (int column);
std::string historyMinKey (int column);

// All 639 entries, sorted by key as the description stores them.
std::vector<std::pair<std::string, int32_t>> controlTags();

} // namespace Resource
