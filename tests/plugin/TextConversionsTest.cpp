// UTF-8 and UTF-16 conversions into fixed buffers.
#include "TextConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MyCompanyName;

namespace
{

using Units = std::basic_string<TextUnit>;

Units toUnits (const char* utf8, int32_t capacity)
{
    std::vector<TextUnit> buffer (static_cast<size_t> (capacity) + 2, TextUnit (0x2A));
    auto n = utf8ToUtf16 (utf8, buffer.data(), capacity);
    EXPECT_EQ (buffer[static_cast<size_t> (n)], 0);
    EXPECT_EQ (buffer[static_cast<size_t> (capacity)], TextUnit (0x2A))
        << "written past the buffer";
    return Units (buffer.data(), static_cast<size_t> (n));
}

std::string toUtf8 (const Units& text, int32_t capacity)
{
    std::vector<char> buffer (static_cast<size_t> (capacity) + 2, '*');
    auto n = utf16ToUtf8 (text.c_str(), 128, buffer.data(), capacity);
    EXPECT_EQ (buffer[static_cast<size_t> (n)], 0);
    EXPECT_EQ (buffer[static_cast<size_t> (capacity)], '*') << "written past the buffer";
    return std::string (buffer.data(), static_cast<size_t> (n));
}

} // namespace

TEST (TextConversions, utf8ToUtf16)
{
    struct Case
    {
        const char* utf8;
        Units units;
    };
    const Case cases[] = {
        {"Gate", {0x47, 0x61, 0x74, 0x65}},
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}}, // two- and three-byte characters
        {"\xF0\x9F\x8E\xB5", {0xD83C, 0xDFB5}},   // a pair for U+1F3B5
        {"a\x80z", {0x61, 0xFFFD, 0x7A}},         // stray continuation byte
        {"\xC3", {0xFFFD}},                       // cut short by the terminator
        {"\xE2\x82", {0xFFFD, 0xFFFD}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // above U+10FFFF
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (toUnits (c.utf8, 128), c.units) << c.utf8;
    EXPECT_EQ (toUnits (nullptr, 128), Units());
}

TEST (TextConversions, cutsKeepWholeCharacters)
{
    EXPECT_EQ (toUnits (std::string (200, 'x').c_str(), 128).size(), 127u);

    // 126 units and a pair: the pair does not fit in the last unit and is left out whole.
    auto text = std::string (126, 'x') + "\xF0\x9F\x8E\xB5" + "y";
    auto units = toUnits (text.c_str(), 128);
    EXPECT_EQ (units.size(), 126u);
    EXPECT_EQ (toUnits ((std::string (125, 'x') + "\xF0\x9F\x8E\xB5").c_str(), 128).size(), 127u);

    // UTF-8 side: a three-byte character does not fit in the last two bytes.
    Units euro (3, TextUnit (0x20AC));
    EXPECT_EQ (toUtf8 (euro, 9), "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ (toUtf8 (euro, 10), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
}

TEST (TextConversions, utf16ToUtf8)
{
    struct Case
    {
        Units units;
        const char* utf8;
    };
    const Case cases[] = {
        {{0x47, 0x61, 0x74, 0x65}, "Gate"},
        {{0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC"},
        {{0xD83C, 0xDFB5}, "\xF0\x9F\x8E\xB5"},
        {{0xD83C, 0x41},
         "\xEF\xBF\xBD"
         "A"},                      // lone high surrogate
        {{0xDFB5}, "\xEF\xBF\xBD"}, // lone low surrogate
        {{0xDFB5, 0xD83C}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (toUtf8 (c.units, 64), c.utf8);

    char out[4] = {'*', '*', '*', '*'};
    EXPECT_EQ (utf16ToUtf8 (nullptr, 128, out, 4), 0);
    EXPECT_EQ (out[0], 0);

    // Round trip of every kind of character.
    const char* mixed = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5z";
    EXPECT_EQ (toUtf8 (toUnits (mixed, 128), 64), mixed);
}
