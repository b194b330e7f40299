/*
 * Words problems in English and carries them through exceptions. A problem may hold another as its
 * cause, and englishText() and causeText() call each other to word the whole chain.
 */
#include "workbench/problem.h"

namespace mien {

namespace {

// Only the first cause is worded; a problem without one adds an empty text.
std::string causeText(const Problem& problem) {
    return problem.cause.empty() ? std::string() : englishText(problem.cause.front());
}

// A missing argument becomes an empty text instead of an access past the end.
std::string argument(const Problem& problem, std::size_t index) {
    return index < problem.arguments.size() ? problem.arguments[index] : std::string();
}

}  // namespace

std::string englishText(const Problem& problem) {
    using Code = Problem::Code;
    switch (problem.code) {
        case Code::Quoted: return argument(problem, 0);
        case Code::NoFaceFound: return kNoFaceFound;
        case Code::OpenFirst: return "Open or import a picture first";
        case Code::BoxSecondCorner: return "Mark a box first: click its second corner on the source pane";
        case Code::BoxTwoCorners: return "Mark a box first: click two corners on the source pane";
        case Code::NoMarkedPhoto: return "The marks belong to no photo: open or import one first";
        // Arguments "3" and "Blur" with the cause OpenFirst give "Step 3 (Blur): Open or import a
        // picture first".
        case Code::RecipeStep:
            return "Step " + argument(problem, 0) + " (" + argument(problem, 1) + "): " + causeText(problem);
        case Code::OpeningPhoto: return "Opening the photo: " + causeText(problem);
        case Code::NoDetection:
            return "Feature detection is unavailable (it needs OpenCV's cascades, Debian package opencv-data): " +
                   causeText(problem);
    }
    // Reached only by a value outside the enumeration. With no default case above, compilers can
    // warn when a new code lacks its text.
    return {};
}

// The base class is initialized first, so the text is made before the problem is moved into the
// member.
ProblemFailure::ProblemFailure(Problem problem) : Failure(englishText(problem)), problem_(std::move(problem)) {}

// Recognizes a ProblemFailure by its dynamic type, so its code and cause survive; other exceptions
// keep only their message.
Problem problemOf(const std::exception& failure) {
    if (const auto* problem = dynamic_cast<const ProblemFailure*>(&failure)) return problem->problem();
    return Problem::quoted(messageOf(failure));
}

}  // namespace mien
