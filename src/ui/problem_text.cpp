/*
 * Turns a Problem, which is a code with arguments and perhaps a nested cause, into a sentence in
 * the windows' language. problemText picks the sentence by code and, for problems that wrap
 * another, reaches itself again through causeText. failureText serves caught exceptions and uses
 * problemText when the exception carries a Problem.
 */
#include "ui/problem_text.h"

#include <QCoreApplication>

namespace mien::ui {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the extracted translations are
// not found.
QString translated(const char* text) { return QCoreApplication::translate("Problems", text); }

// A missing argument becomes an empty text, so a short list leaves a gap in the sentence instead
// of being read out of range.
QString argument(const Problem& problem, std::size_t index) {
    return index < problem.arguments.size() ? QString::fromStdString(problem.arguments[index]) : QString();
}

// Only the first cause is worded. The recursion ends at a problem without one.
QString causeText(const Problem& problem) {
    return problem.cause.empty() ? QString() : problemText(problem.cause.front());
}

}  // namespace

QString problemText(const Problem& problem) {
    using Code = Problem::Code;
    // Without a default label, a compiler that checks enum switches can point out a code that has
    // no sentence.
    switch (problem.code) {
        case Code::Quoted: return argument(problem, 0);
        case Code::NoFaceFound:
            return translated(QT_TRANSLATE_NOOP("Problems", "No face was found in the source picture."));
        case Code::OpenFirst: return translated(QT_TRANSLATE_NOOP("Problems", "Open or import a picture first"));
        case Code::BoxSecondCorner:
            return translated(QT_TRANSLATE_NOOP("Problems", "Mark a box first: click its second corner on the source pane"));
        case Code::BoxTwoCorners:
            return translated(QT_TRANSLATE_NOOP("Problems", "Mark a box first: click two corners on the source pane"));
        case Code::NoMarkedPhoto:
            return translated(QT_TRANSLATE_NOOP("Problems", "The marks belong to no photo: open or import one first"));
        case Code::RecipeStep:
            // Arguments "3" and "open" with the cause NoFaceFound give "Step 3 (open): No face was
            // found in the source picture." One arg call fills all three places, so a "%2" inside
            // an inserted text stays as it is.
            return translated(QT_TRANSLATE_NOOP("Problems", "Step %1 (%2): %3"))
                .arg(argument(problem, 0), argument(problem, 1), causeText(problem));
        case Code::OpeningPhoto:
            return translated(QT_TRANSLATE_NOOP("Problems", "Opening the photo: %1")).arg(causeText(problem));
        case Code::NoDetection:
            return translated(QT_TRANSLATE_NOOP("Problems", "Feature detection is unavailable (it needs OpenCV's "
                                                            "cascades, Debian package opencv-data): %1"))
                .arg(causeText(problem));
    }
    return {};
}

QString failureText(const std::exception& failure) {
    if (const auto* problem = dynamic_cast<const ProblemFailure*>(&failure)) return problemText(problem->problem());
    return QString::fromStdString(messageOf(failure));
}

}  // namespace mien::ui
