// Numbers in texts, read and written without the C library's locale: a host may set one with a
// decimal comma, and the description's attributes, the value displays and the text fields must
// mean the same in every one. Our own helper, not a stand-in.
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace VSTGUI
{

// A decimal number at the front of text, after blanks and an optional sign: its value, and
// where it ends; null when there is none or it is not finite. Hexadecimal, "inf" and "nan" are
// no numbers here.
inline const char* readLeadingNumber (std::string_view text, double& value)
{
    std::size_t at = text.find_first_not_of (" \t\r\n");
    if (at == std::string_view::npos)
        return nullptr;
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    const char* digits = *begin == '+' || *begin == '-' ? begin + 1 : begin;
    if (digits == end || !(std::isdigit (static_cast<unsigned char> (*digits)) || *digits == '.'))
        return nullptr;
    double read = 0.0;
    auto result = std::from_chars (digits, end, read, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite (read))
        return nullptr;
    value = *begin == '-' ? -read : read;
    return result.ptr;
}

// The whole text, blanks around it allowed, as one decimal number.
inline bool readNumber (std::string_view text, double& value)
{
    double read = 0.0;
    const char* end = readLeadingNumber (text, read);
    if (!end)
        return false;
    std::string_view rest (end, static_cast<std::size_t> (text.data() + text.size() - end));
    if (rest.find_first_not_of (" \t\r\n") != std::string_view::npos)
        return false;
    value = read;
    return true;
}

// A value with that many decimals, as printf's "%.*f" prints it in the C locale.
inline std::string formatFixed (double value, int decimals)
{
    char digits[330 + 16];
    auto result = std::to_chars (digits, digits + sizeof (digits), value, std::chars_format::fixed,
                                 std::clamp (decimals, 0, 16));
    if (result.ec != std::errc())
        return {};
    return std::string (digits, result.ptr);
}

} // namespace VSTGUI
