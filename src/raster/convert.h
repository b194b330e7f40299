#pragma once
#include <cstdint>
#include <string>

namespace mien {

// Truncation toward zero keeping the low 32 bits of the 64-bit result; NaN and magnitudes of
// 2^63 or more give 0.
std::int32_t truncToInt32(long double value);

// Keeps the low 8 bits: 256 -> 0, 300 -> 44, -1 -> 255.
constexpr std::uint8_t storeByte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Decimal text to integer as the platform converts it (optional sign, decimal digits, or
// hexadecimal after "$" or "0x"; leading blanks allowed). Anything else, or a value outside
// the 32-bit range, raises "'%s' is not a valid integer value".
std::int32_t strToInt(const std::string& text);

// Real number in the general format: rounded to 15 significant digits, trailing zeros dropped,
// no separator for whole numbers, the given decimal separator.
std::string formatGeneral(long double value, char decimalSeparator = '.');

}  // namespace mien
