/*
 * Turns text into integers, reals into text and wide reals into 32-bit integers. Both integer
 * conversions work in 64 bits and narrow through unsigned as their last step, so an accepted value
 * wraps to its low 32 bits. Only the text parser reports bad input, by throwing Failure.
 */
#include "raster/convert.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "raster/failure.h"

namespace mien {

std::int32_t truncToInt32(long double value) {
    // Casting NaN or a value beyond 64 bits would be undefined, so those leave first; 4294967297.0
    // goes on and keeps its low half, 1.
    if (std::isnan(value) || std::fabs(value) >= 9223372036854775808.0L) return 0;
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

std::int32_t strToInt(const std::string& text) {
    const auto fail = [&]() -> std::int32_t { throw Failure(msg::notValidInteger(text)); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Reached with nothing left for empty text, blanks only, or a bare sign or prefix.
    if (i == text.size()) return fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c)) digit = c - '0';
        else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
        else return fail();
        value = value * base + digit;
        // Tested at each digit, so long text cannot overflow 64 bits; decimal 4294967296 still
        // passes here and fails the range check below.
        if (value > std::int64_t(std::numeric_limits<std::uint32_t>::max()) + 1) return fail();
    }
    if (negative) value = -value;
    if (base == 10 && (value > std::numeric_limits<std::int32_t>::max() ||
                       value < std::numeric_limits<std::int32_t>::min()))
        return fail();
    // Hexadecimal may fill all 32 bits: "$FFFFFFFF" passes and becomes -1.
    if (base == 16 && value > std::numeric_limits<std::uint32_t>::max()) return fail();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string formatGeneral(long double value, char decimalSeparator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.') c = decimalSeparator;
    return text;
}

}  // namespace mien
