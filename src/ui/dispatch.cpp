#include "ui/dispatch.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStringList>

#include "raster/failure.h"
#include "ui/pane_widget.h"
#include "ui/problem_text.h"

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

// The texts of the boxes open now: the same failure again while its box is open (a timer, a
// repeating control) is not shown a second time.
QStringList& openBoxTexts() {
    static QStringList texts;
    return texts;
}

// A box opened inside a mouse press takes the release: a slider whose arrow or page area is held
// would go on repeating its step, and failing, box after box. Every slider is given the release
// first, which ends its repeat (a slider not pressed ignores it).
void stopSliderRepeats() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!qobject_cast<QAbstractSlider*>(widget)) continue;
        const QPointF outside(-1, -1);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, widget->mapToGlobal(outside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
}

void showOnce(const QString& text) {
    if (openBoxTexts().contains(text)) return;
    stopSliderRepeats();
    openBoxTexts().append(text);
    struct Closed {
        ~Closed() { openBoxTexts().removeLast(); }
    } closed;
    reporter().showError(text);
}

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

void reportFailure(const QString& message) { showOnce(errorBoxText(message)); }

void dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        PaneWidget::syncAll();
        showOnce(errorBoxText(failureText(failure)));
        return;
    } catch (...) {
        PaneWidget::syncAll();
        showOnce(QString());
        return;
    }
    PaneWidget::syncAll();
}

}  // namespace mien::ui
