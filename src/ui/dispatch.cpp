#include "ui/dispatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "raster/failure.h"
#include "ui/pane_widget.h"

namespace mien::ui {

namespace {

class MessageBoxReporter : public ErrorReporter {
public:
    void showError(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
        box.exec();
    }
};

MessageBoxReporter& messageBoxReporter() {
    static MessageBoxReporter reporter;
    return reporter;
}

ErrorReporter* currentReporter = nullptr;

ErrorReporter& reporter() { return currentReporter ? *currentReporter : messageBoxReporter(); }

}  // namespace

QString errorBoxText(const QString& message) {
    return QString::fromStdString(msg::withClosingPeriod(message.toStdString()));
}

QString applicationTitle() {
    const QString program = QCoreApplication::applicationFilePath();
    return program.isEmpty() ? QStringLiteral("mien") : QFileInfo(program).completeBaseName();
}

ErrorReporter* setErrorReporter(ErrorReporter* newReporter) {
    ErrorReporter* previous = currentReporter;
    currentReporter = newReporter;
    return previous;
}

void reportFailure(const QString& message) { reporter().showError(errorBoxText(message)); }

void dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        PaneWidget::syncAll();
        reporter().showError(errorBoxText(QString::fromUtf8(failure.what())));
        return;
    } catch (...) {
        PaneWidget::syncAll();
        reporter().showError(QString());
        return;
    }
    PaneWidget::syncAll();
}

}  // namespace mien::ui
