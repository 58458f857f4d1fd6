// UTF-8 and UTF-16 conversions into fixed buffers.
#include "TextConversions.h"

namespace MyCompanyName
{

namespace
{

constexpr uint32_t kReplacement = 0xFFFD;

bool isContinuation (unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes one character at `p`, advancing it; malformed or overlong sequences, surrogates and
// values above U+10FFFF give U+FFFD and consume one byte.
uint32_t decodeUtf8 (const unsigned char*& p)
{
    unsigned char c = *p;
    int length = c < 0x80             ? 1
                 : (c & 0xE0) == 0xC0 ? 2
                 : (c & 0xF0) == 0xE0 ? 3
                 : (c & 0xF8) == 0xF0 ? 4
                                      : 0;
    if (length == 1)
    {
        ++p;
        return c;
    }
    if (length == 0)
    {
        ++p;
        return kReplacement;
    }
    // The mask keeps only the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3 and
    // 0x07 for 4.
    uint32_t cp = c & (0x7F >> length);
    for (int i = 1; i < length; ++i)
    {
        // This test fails at the terminator, so decoding never reads past the end of the string.
        if (!isContinuation (p[i])) // the terminator is no continuation byte either
        {
            ++p;
            return kReplacement;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80, so it gives
    // U+FFFD and consumes only C0. The lone 80 that follows then counts as length 0 and gives a
    // second U+FFFD.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++p;
        return kReplacement;
    }
    p += length;
    return cp;
}

} // namespace

int32_t utf8ToUtf16 (const char* utf8, TextUnit* dest, int32_t capacity)
{
    // A null source still writes an empty, terminated string and returns 0.
    if (!dest || capacity <= 0)
        return 0;
    int32_t n = 0;
    if (utf8)
    {
        auto p = reinterpret_cast<const unsigned char*> (utf8);
        while (*p)
        {
            auto cp = decodeUtf8 (p);
            int32_t units = cp > 0xFFFF ? 2 : 1;
            // capacity - 1 leaves room for the terminator. A character that does not fit,
            // including both halves of a surrogate pair, ends the conversion, so a pair is never
            // split.
            if (n + units > capacity - 1)
                break;
            if (units == 2)
            {
                // For example, U+1F600 leaves 0xF600 after subtracting 0x10000. Its top ten bits,
                // 0x3D, give D83D, and its low ten bits, 0x200, give DE00.
                cp -= 0x10000;
                dest[n++] = static_cast<TextUnit> (0xD800 + (cp >> 10));
                dest[n++] = static_cast<TextUnit> (0xDC00 + (cp & 0x3FF));
            }
            else
                dest[n++] = static_cast<TextUnit> (cp);
        }
    }
    dest[n] = 0;
    return n;
}

int32_t utf16ToUtf8 (const TextUnit* text, int32_t maxUnits, char* dest, int32_t capacity)
{
    if (!dest || capacity <= 0)
        return 0;
    int32_t n = 0;
    if (text)
    {
        for (int32_t i = 0; i < maxUnits && text[i] != 0;)
        {
            // The mask keeps only 16 bits of the unit, whatever the width or signedness of
            // TextUnit.
            uint32_t cp = static_cast<uint32_t> (text[i]) & 0xFFFF;
            ++i;
            // A high half followed, within maxUnits, by a low half combines into one code point.
            // Any other surrogate half becomes U+FFFD.
            if (cp >= 0xD800 && cp <= 0xDBFF && i < maxUnits &&
                (static_cast<uint32_t> (text[i]) & 0xFC00) == 0xDC00)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) +
                     ((static_cast<uint32_t> (text[i]) & 0xFFFF) - 0xDC00);
                ++i;
            }
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = kReplacement;

            char bytes[4];
            int32_t length = 0;
            if (cp < 0x80)
                bytes[length++] = static_cast<char> (cp);
            else if (cp < 0x800)
            {
                bytes[length++] = static_cast<char> (0xC0 | (cp >> 6));
                bytes[length++] = static_cast<char> (0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                bytes[length++] = static_cast<char> (0xE0 | (cp >> 12));
                bytes[length++] = static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
                bytes[length++] = static_cast<char> (0x80 | (cp & 0x3F));
            }
            else
            {
                bytes[length++] = static_cast<char> (0xF0 | (cp >> 18));
                bytes[length++] = static_cast<char> (0x80 | ((cp >> 12) & 0x3F));
                bytes[length++] = static_cast<char> (0x80 | ((cp >> 6) & 0x3F));
                bytes[length++] = static_cast<char> (0x80 | (cp & 0x3F));
            }
            // A character whose bytes would not fit before the terminator is dropped whole and the
            // loop ends. The return value counts bytes without the terminator.
            if (n + length > capacity - 1)
                break;
            for (int32_t b = 0; b < length; ++b)
                dest[n++] = bytes[b];
        }
    }
    dest[n] = 0;
    return n;
}

} // namespace MyCompanyName
