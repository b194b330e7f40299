#pragma once
#include <functional>
#include <string>

#include <QString>

namespace mien::ui {

// Receives every failure that a handler raises: the error message box, or a test's recorder.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void showError(const QString& text) = 0;
};

// Text of the error box: "." is appended when the message is not empty and its last character
// sorts after ".".
QString errorBoxText(const QString& message);

// The application title: the program file's name without extension.
QString applicationTitle();

// Replaces the reporter (nullptr restores the message box). Returns the previous one.
ErrorReporter* setErrorReporter(ErrorReporter* reporter);

// The one place where handlers run: any failure the handler raises is shown through the reporter
// and the caller goes on (a failed allocation as "Not enough memory to run this command"; the
// same text is not shown again while its box is open, and sliders stop repeating before a box
// opens). Afterwards every pane takes its model's size and repaints.
void dispatch(const std::function<void()>& handler);

// Shows a failure that a handler caught and went on from, with the same "." rule.
void reportFailure(const QString& message);

}  // namespace mien::ui
