/*
 * Builds the message texts that failures carry and chooses the text to show for a caught
 * exception.
 */
#include "raster/failure.h"

#include <new>

namespace mien {

std::string messageOf(const std::exception& failure) {
    // The type is tested because what() of a failed allocation is worded by the standard library.
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return msg::kNotEnoughMemoryToRun;
    return failure.what();
}

}  // namespace mien

namespace mien::msg {

std::string unknownExtension(const std::string& ext) {
    return "Unknown picture file extension (." + ext + ")";
}
std::string cannotOpen(const std::string& fileName) { return "Cannot open file " + fileName; }
std::string cannotCreate(const std::string& fileName) { return "Cannot create file " + fileName; }
std::string notEnoughMemoryToOpen(const std::string& fileName) {
    return "Not enough memory to open file " + fileName;
}
std::string notValidInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

std::string withClosingPeriod(const std::string& message) {
    // "!" and ")" sort before "." and stay bare, while "?" gains one; the unsigned cast puts bytes
    // above 127 after "." too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

}  // namespace mien::msg
