#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace mien {

// A failure that a command does not catch; its message goes to the error message box.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::string fileName = {})
        : std::runtime_error(message), fileName_(std::move(fileName)) {}
    // The file that could not be read or written, when the failure is about one.
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
};

// The message a reporter shows for anything a command throws: a failed allocation reads
// "Not enough memory to run this command".
std::string messageOf(const std::exception& failure);

// Message texts of the platform layer, shared so that every reporter spells them alike.
namespace msg {
std::string unknownExtension(const std::string& ext);   // "Unknown picture file extension (.%s)"
std::string cannotOpen(const std::string& fileName);      // "Cannot open file %s"
std::string cannotCreate(const std::string& fileName);    // "Cannot create file %s"
std::string notEnoughMemoryToOpen(const std::string& fileName);  // "Not enough memory to open file %s"
std::string notValidInteger(const std::string& text);     // "'%s' is not a valid integer value"
// A message as the error box shows it: "." appended when the message is not empty and its last
// character sorts after ".".
std::string withClosingPeriod(const std::string& message);
inline constexpr const char* kNotEnoughMemoryToRun = "Not enough memory to run this command";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kIconNotValid = "Icon image is not valid";
inline constexpr const char* kMetafileNotValid = "Metafile is not valid";
inline constexpr const char* kScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* kCanOnlyModifyBitmap = "Can only modify an image if it contains a bitmap";
inline constexpr const char* kInvalidedParameter = "Invalided parameter";
}  // namespace msg

}  // namespace mien
