#pragma once
// What a command has to tell the user, as a value: a code and the texts it names. The windows word
// it in their language; mien-cli prints englishText().
#include <exception>
#include <string>
#include <vector>

#include "raster/failure.h"

namespace mien {

// What Detect features says when the source picture shows no face.
inline constexpr const char* kNoFaceFound = "No face was found in the source picture.";

struct Problem {
    enum class Code {
        Quoted,           // a message of the platform layer, shown word for word: {text}
        NoFaceFound,      // Detect features found no face in the source picture
        OpenFirst,        // the command needs a picture opened or imported first
        BoxSecondCorner,  // a box marked by its first corner only
        BoxTwoCorners,    // a box whose corner edits hold no numbers
        NoMarkedPhoto,    // marks of a frame that no known photo gave
        RecipeStep,       // {step number, step name}: the cause stopped a recipe there
        OpeningPhoto,     // the photo a recipe runs on could not be brought in: the cause
        NoDetection,      // the face detector could not be made (OpenCV's cascades missing): the cause
    };

    Code code = Code::Quoted;
    std::vector<std::string> arguments;
    std::vector<Problem> cause;  // the problem this one reports, when it reports one

    static Problem quoted(std::string text) { return {Code::Quoted, {std::move(text)}, {}}; }
    static Problem of(Code code) { return {code, {}, {}}; }
};

// The problem in English, as mien-cli prints it and the windows show it untranslated.
std::string englishText(const Problem& problem);

// A command's failure that carries its problem; what() is its English text.
class ProblemFailure : public Failure {
public:
    explicit ProblemFailure(Problem problem);
    const Problem& problem() const { return problem_; }

private:
    Problem problem_;
};

// The problem a failure reports: its own, or its message quoted.
Problem problemOf(const std::exception& failure);

}  // namespace mien
