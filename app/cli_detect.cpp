/*
 * Answers the commands that print findings instead of writing pictures: the boxes of faces, eyes
 * and mouths, and the Otsu threshold. runDetect makes one detector for all inputs, has detectIn
 * open and search each photo, and hands the result to printJson or printTable, which give every
 * box in photo and in frame coordinates. File names may hold any bytes, so each form has its own
 * escaping. chosenThreshold also serves the binarize command, which keeps the two commands in
 * agreement.
 */
#include "cli_detect.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli_batch.h"
#include "detect/face_marks.h"
#include "detect/feature_detector.h"
#include "workbench/feature_marking.h"

namespace mien::cli {

namespace {

// These must stay equal to the statuses in cli.cpp, since run() returns this file's results as the
// program's exit status.
constexpr int kAllDone = 0;
constexpr int kSomeFailed = 1;

// Keys stay in the order written: file before faces, left, top, width, height.
using json = nlohmann::ordered_json;

json boxJson(const TRect& box) {
    return {{"left", box.left}, {"top", box.top}, {"width", box.width()}, {"height", box.height()}};
}

json featuresJson(const DetectedFace& face) {
    // A face without eyes gives an empty array and one without a mouth gives null, so the keys are
    // the same for every face.
    json eyes = json::array();
    for (const TRect& eye : face.eyes) eyes.push_back({{"box", boxJson(eye)}});
    return {{"box", boxJson(face.face)},
            {"eyes", eyes},
            {"mouth", face.mouth ? json{{"box", boxJson(*face.mouth)}} : json(nullptr)}};
}

// The size belongs with the faces: photoToFrame needs it to convert their boxes to frame
// coordinates.
struct PhotoFaces {
    int width = 0;
    int height = 0;
    std::vector<DetectedFace> faces;
};

// The length of the UTF-8 character at `at` (the shortest form, no surrogate), or 0 for a byte
// that does not start one.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Control characters below 0x80 are also valid UTF-8 and give 1; jsonFileName escapes them
    // itself.
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                   ? 4
                                                                                : 0;
    // Tested before any later byte is read, so a character cut off at the end of the text gives 0.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(at + 1);
    // Some second bytes pass the test above and still form no valid character: after E0 and F0 a
    // low one makes a longer form than needed, after ED a high one makes a surrogate (ED A0 80
    // would be U+D800), and after F4 a high one goes past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// A JSON string showing a file name: control characters (C1 ones too) are written as \u escapes
// so that no terminal obeys them, and a byte that is not part of a UTF-8 character as the text
// \xff, as messages show it.
std::string jsonFileName(std::string_view name) {
    std::string out = "\"";
    const auto escape = [&](const char* form, unsigned code) {
        char text[8];
        std::snprintf(text, sizeof text, form, code);
        out += text;
    };
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char lead = static_cast<unsigned char>(name[at]);
        const std::size_t length = utf8CharacterLength(name, at);
        if (length == 0) {
            // Two backslashes are written, so a JSON reader gets the text \xff and not an escape.
            escape("\\\\x%02x", lead);
        } else if (lead == '"' || lead == '\\') {
            out += {'\\', char(lead)};
        } else if (lead < 0x20 || lead == 0x7F) {
            escape("\\u%04x", lead);
        } else if (lead == 0xC2 && static_cast<unsigned char>(name[at + 1]) < 0xA0) {
            escape("\\u%04x", static_cast<unsigned char>(name[at + 1]));
        } else {
            out.append(name.substr(at, length));
        }
        // A rejected byte has length 0 and must still be stepped over, or the loop would not end.
        at += std::max<std::size_t>(length, 1);
    }
    return out + "\"";
}

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        // A group of `count` bytes fills count + 1 digits and the rest is padding. The two bytes
        // of "hi" make the group 0x686900, whose digits are 26, 6 and 36, giving "aGk=".
        for (std::size_t i = 0; i < 4; ++i) out += i <= count ? kDigits[(group >> (18 - 6 * i)) & 63] : '=';
    }
    return out;
}

// "file" shows the name; a name that is not UTF-8 also has its exact bytes in "file_bytes"
// (base64), the text of "file" then being only its look.
std::string jsonFileFields(const std::string& file) {
    std::string fields = "\"file\":" + jsonFileName(file);
    // The name a followed by the byte FF shows as a\xff, just as a name spelled with those five
    // characters does; only the first gets file_bytes, here "Yf8=", which tells them apart.
    if (!isUtf8(file)) fields += ",\"file_bytes\":\"" + base64(file) + "\"";
    return fields;
}

void printJson(const std::string& file, const PhotoFaces& photo) {
    json faces = json::array();
    for (const DetectedFace& face : photo.faces) {
        json entry = featuresJson(face);
        entry["in_frame"] = featuresJson(photoToFrame(face, photo.width, photo.height));
        faces.push_back(std::move(entry));
    }
    // One object on one line for each photo. The name is joined on as text because the JSON
    // library's dump() throws on strings that are not UTF-8, and such a name must still be
    // printed.
    std::printf("{%s,\"faces\":%s}\n", jsonFileFields(file).c_str(), faces.dump().c_str());
}

// The heading and the row must keep the same widths: the ten spaces in the row stand under "
// frame: ".
constexpr const char* kTableHeading = "%-24s %-8s %5s %5s %6s %6s   frame: %5s %5s %6s %6s\n";
constexpr const char* kTableRow = "%-24s %-8s %5d %5d %6d %6d          %5d %5d %6d %6d\n";

void printRow(const std::string& file, const std::string& part, const TRect& box, const TRect& inFrame) {
    std::printf(kTableRow, printable(file).c_str(), part.c_str(), box.left, box.top, box.width(), box.height(), inFrame.left,
                inFrame.top, inFrame.width(), inFrame.height());
}

void printTable(const std::string& file, const PhotoFaces& photo) {
    if (photo.faces.empty()) std::printf("%-24s no face found\n", printable(file).c_str());
    for (std::size_t k = 0; k < photo.faces.size(); ++k) {
        const DetectedFace& face = photo.faces[k];
        const DetectedFace inFrame = photoToFrame(face, photo.width, photo.height);
        // Numbers appear only when there are several faces: "eye 2" belongs to "face 2", while a
        // lone face has plain "eye" rows.
        const std::string number = photo.faces.size() > 1 ? " " + std::to_string(k + 1) : "";
        printRow(file, "face" + number, face.face, inFrame.face);
        // The frame's eyes are matched by index and its mouth is dereferenced on the strength of
        // the photo's, so photoToFrame must keep the number and order of the parts.
        for (std::size_t e = 0; e < face.eyes.size(); ++e)
            printRow(file, "eye" + number, face.eyes[e], inFrame.eyes[e]);
        if (face.mouth) printRow(file, "mouth" + number, *face.mouth, *inFrame.mouth);
    }
}

// The photo as Open puts it into the source pane; its size is the one the frame is made from.
PhotoFaces detectIn(const std::string& file, const FeatureDetector& detector) {
    const Workbench bench = openedWorkbench(file);
    const ImagePane& source = bench.state().source;
    const Bitmap* bitmap = source.picture.bitmap();
    // A source pane without a bitmap gives no faces and is not a failure.
    return {source.width, source.height, bitmap ? detector.detect(*bitmap) : std::vector<DetectedFace>{}};
}

}  // namespace

int runDetect(const Request& request) {
    // The pointer lets the detector be made inside the try block and used after it. If it cannot
    // be made, the command ends before the heading is printed.
    std::unique_ptr<FeatureDetector> detector;
    try {
        detector = std::make_unique<FeatureDetector>();
    } catch (const std::exception& failure) {
        reportFailure("detect", failure.what());
        return kSomeFailed;
    }
    if (!request.json)
        std::printf(kTableHeading, "FILE", "PART", "LEFT", "TOP", "WIDTH", "HEIGHT", "LEFT", "TOP", "WIDTH", "HEIGHT");
    int failed = 0;
    for (const std::string& file : request.operands) {
        try {
            // Opening and searching finish before anything is printed, so a photo that fails there
            // has no rows in the output, and the loop goes on with the next.
            const PhotoFaces photo = detectIn(file, *detector);
            request.json ? printJson(file, photo) : printTable(file, photo);
        } catch (const std::exception& failure) {
            reportFailure(file, failure.what());
            ++failed;
        }
    }
    return failed > 0 ? kSomeFailed : kAllDone;
}

int runOtsu(const Request& request) {
    const std::string& input = request.operands[0];
    try {
        Workbench bench;
        // The input goes straight into the selection pane as binarize loads it, so the number
        // printed is the threshold binarize would choose for the same file.
        bench.loadInto(PaneId::Selection, input);
        std::printf("%d\n", chosenThreshold(bench, kOtsuThreshold));
        return kAllDone;
    } catch (const std::exception& failure) {
        reportFailure(input, failure.what());
        return kSomeFailed;
    }
}

int chosenThreshold(const Workbench& bench, int requested) {
    // A fixed threshold returns without a look at the picture, so a picture without pixels is
    // refused only when the threshold has to be worked out.
    if (requested != kOtsuThreshold) return requested;
    const std::optional<int> threshold = selectionOtsuThreshold(bench);
    if (!threshold) throw std::runtime_error("the picture has no pixels");
    return *threshold;
}

}  // namespace mien::cli
