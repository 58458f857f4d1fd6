// The bundle archive's format: POSIX ustar blocks, written by the build's packer, listed by the
// installer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Installer
{

constexpr int64_t kUstarBlock = 512;
// The archive's length travels as a signed 32-bit count, so it must stay below 2 GiB.
constexpr int64_t kUstarLimit = int64_t (1) << 31;

struct UstarMember
{
    std::string name; // "./" first, directories end with "/"
    bool directory = false;
    int64_t mtime = 0; // seconds since 1970-01-01 00:00 UTC
    std::string data;  // file contents; empty for directories
};

struct UstarEntry
{
    std::string name;
    bool directory = false;
    int64_t size = 0;
    int64_t dataAt = 0; // offset of the member's data in the archive
};

// Throws std::invalid_argument for a name not below "./", holding "..", or longer than the name
// field, and std::length_error when the archive would reach 2 GiB.
std::vector<char> packUstar (const std::vector<UstarMember>& members);

// Reads the member headers back; throws std::runtime_error for a damaged archive (bad checksum,
// data past the end, missing end blocks, anything after them).
std::vector<UstarEntry> listUstar (const char* data, int64_t size);

} // namespace Installer
