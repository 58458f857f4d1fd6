// Writes and lists ustar archives with exactly the header fields the installer's bundle uses.
#include "UstarArchive.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Installer
{

namespace
{

// In a ustar header the name takes 100 bytes at offset 0, and the checksum takes 8 bytes at offset
// 148.
constexpr size_t kNameField = 100;
constexpr size_t kChecksumAt = 148;

// The bytes are copied as they are, with no terminator. The block is zeroed beforehand, so bytes
// left unwritten stay NUL.
void putText (char* block, size_t offset, const char* text, size_t length)
{
    std::memcpy (block + offset, text, length);
}

// Octal digits filled with leading zeros to the given count; the caller appends the terminator.
void putOctal (char* block, size_t offset, int64_t value, size_t digits)
{
    // The digits are filled from the last one back, three bits each. For example, 8 in 3 digits
    // becomes "010".
    for (size_t i = digits; i-- > 0;)
    {
        block[offset + i] = static_cast<char> ('0' + (value & 7));
        value >>= 3;
    }
    // Bits left over after the first digit mean the value needs more digits than the field has.
    // With 11 digits the largest value is 8589934591.
    if (value != 0)
        throw std::length_error ("ustar: number does not fit its field");
}

// This is the ustar checksum: the byte sum of the header, with the eight checksum bytes counted as
// spaces. The sum is therefore the same before and after the field is filled.
unsigned checksumOf (const char* block)
{
    unsigned sum = 0;
    for (size_t i = 0; i < kUstarBlock; ++i)
    {
        bool inField = i >= kChecksumAt && i < kChecksumAt + 8;
        sum += inField ? unsigned (' ') : static_cast<unsigned char> (block[i]);
    }
    return sum;
}

// The same rules hold when packing and when listing. Requiring "./" also guarantees the name is
// not empty.
void checkName (const std::string& name)
{
    if (name.compare (0, 2, "./") != 0)
        throw std::invalid_argument ("ustar: member name does not start with \"./\": " + name);
    if (name.find ("..") != std::string::npos)
        throw std::invalid_argument ("ustar: member name holds \"..\": " + name);
    if (name.size() > kNameField)
        throw std::invalid_argument ("ustar: member name longer than 100 bytes: " + name);
}

// The size is rounded up to whole blocks: 0 → 0, 1 → 512, 512 → 512, 513 → 1024.
int64_t paddedSize (int64_t size)
{
    return (size + kUstarBlock - 1) / kUstarBlock * kUstarBlock;
}

// The block must be all zero on entry; only the fixed-offset fields below are written.
void writeHeader (char* block, const UstarMember& member)
{
    putText (block, 0, member.name.data(), member.name.size());
    putText (block, 100, member.directory ? "000777 " : "000666 ", 7);
    putText (block, 108, "000000 ", 7);
    putText (block, 116, "000000 ", 7);
    // A directory records size 0.
    putOctal (block, 124, member.directory ? 0 : int64_t (member.data.size()), 11);
    block[135] = ' ';
    if (member.mtime < 0)
        throw std::invalid_argument ("ustar: modification time before 1970: " + member.name);
    putOctal (block, 136, member.mtime, 11);
    block[147] = ' ';
    // Type '5' marks a directory and '0' a regular file; listUstar accepts only these two.
    block[156] = member.directory ? '5' : '0';
    putText (block, 257, "ustar", 6);
    putText (block, 263, "00", 2);
    putText (block, 329, "000000 ", 7);
    putText (block, 337, "000000 ", 7);
    // The checksum is written last, because it covers every other field. It is six octal digits,
    // then a NUL, then a space.
    putOctal (block, kChecksumAt, checksumOf (block), 6);
    block[kChecksumAt + 6] = '\0';
    block[kChecksumAt + 7] = ' ';
}

bool allZero (const char* block)
{
    return std::all_of (block, block + kUstarBlock, [] (char c) { return c == 0; });
}

// Exactly `digits` characters are read. Any character outside 0 to 7, including a space or NUL,
// counts as damage.
int64_t readOctal (const char* field, size_t digits)
{
    int64_t value = 0;
    for (size_t i = 0; i < digits; ++i)
    {
        if (field[i] < '0' || field[i] > '7')
            throw std::runtime_error ("ustar: damaged number field");
        value = value * 8 + (field[i] - '0');
    }
    return value;
}

} // namespace

std::vector<char> packUstar (const std::vector<UstarMember>& members)
{
    // The total starts with the two zero end blocks, and each member adds one header block plus
    // its padded data. For example, one 600-byte file gives 1024 + 512 + 1024 = 2560.
    int64_t total = 2 * kUstarBlock;
    for (const UstarMember& member : members)
    {
        checkName (member.name);
        // checkName has already run, so the name is at least two bytes long and back() is valid.
        if (member.directory != (member.name.back() == '/'))
            throw std::invalid_argument ("ustar: only directory names end with \"/\": " +
                                         member.name);
        if (member.directory && !member.data.empty())
            throw std::invalid_argument ("ustar: a directory carries no data: " + member.name);
        total += kUstarBlock + paddedSize (int64_t (member.data.size()));
        // The limit is checked after each member, so packing stops as soon as the running total
        // reaches it.
        if (total >= kUstarLimit)
            throw std::length_error ("ustar: the archive would reach 2 GiB");
    }

    // The vector starts zero-filled, which provides the data padding and the two end blocks
    // without extra writes.
    std::vector<char> archive (static_cast<size_t> (total), '\0');
    char* at = archive.data();
    for (const UstarMember& member : members)
    {
        writeHeader (at, member);
        at += kUstarBlock;
        std::memcpy (at, member.data.data(), member.data.size());
        at += paddedSize (int64_t (member.data.size()));
    }
    return archive;
}

std::vector<UstarEntry> listUstar (const char* data, int64_t size)
{
    std::vector<UstarEntry> entries;
    // The shortest valid archive is the two end blocks alone, 1024 bytes.
    if (size < 2 * kUstarBlock || size % kUstarBlock != 0)
        throw std::runtime_error ("ustar: archive length is not a whole number of blocks");

    for (int64_t at = 0; at + kUstarBlock <= size;)
    {
        const char* block = data + at;
        if (allZero (block))
        {
            // The first zero block must be followed by exactly one more zero block, with nothing
            // after it.
            if (at + 2 * kUstarBlock != size || !allZero (block + kUstarBlock))
                throw std::runtime_error (
                    "ustar: archive does not end with exactly two zero blocks");
            return entries;
        }
        // The checksum is verified before any other field of the header is trusted.
        if (readOctal (block + kChecksumAt, 6) != checksumOf (block))
            throw std::runtime_error ("ustar: header checksum mismatch");
        if (std::memcmp (block + 257, "ustar", 6) != 0)
            throw std::runtime_error ("ustar: header without the ustar magic");

        UstarEntry entry;
        // strnlen accepts a name that fills all 100 bytes with no NUL.
        entry.name.assign (block, strnlen (block, kNameField));
        if (block[156] != '0' && block[156] != '5')
            throw std::runtime_error ("ustar: member neither file nor directory: " + entry.name);
        entry.directory = block[156] == '5';
        entry.size = readOctal (block + 124, 11);
        entry.dataAt = at + kUstarBlock;
        try
        {
            checkName (entry.name);
        }
        catch (const std::invalid_argument& error)
        {
            // Name-rule failures are rethrown as runtime_error, so a damaged archive always throws
            // this one type.
            throw std::runtime_error (error.what());
        }

        at += kUstarBlock + paddedSize (entry.size);
        // The next header must leave room for the end blocks. For example, with size 1536 and one
        // empty member, `at` becomes 512, which equals 1536 − 1024 and is accepted.
        if (at > size - 2 * kUstarBlock)
            throw std::runtime_error ("ustar: member data runs past the end: " + entry.name);
        entries.push_back (std::move (entry));
    }
    throw std::runtime_error ("ustar: archive does not end with two zero blocks");
}

} // namespace Installer
