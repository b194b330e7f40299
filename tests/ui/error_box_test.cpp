// One gesture, one error box: a box opened inside a held scroll-bar arrow must not be followed
// by the arrow's auto-repeat, and a failure whose box is open is not shown again.
#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "main_fixture.h"
#include "raster/failure.h"

namespace mien::ui::main_testing {
namespace {

// Behaves as a modal box: the outermost box keeps an event loop running while "open", so timers
// (such as a scroll bar's repeat) go on firing, as they do under QMessageBox::exec.
class ModalBoxRecorder : public ErrorReporter {
public:
    explicit ModalBoxRecorder(int openMilliseconds) : openMilliseconds_(openMilliseconds) {}

    void showError(const QString& text) override {
        shown << text;
        if (open_) return;
        open_ = true;
        if (whileOpen) whileOpen();
        spin(openMilliseconds_);
        open_ = false;
    }

    static void spin(int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QStringList shown;
    std::function<void()> whileOpen;

private:
    int openMilliseconds_;
    bool open_ = false;
};

class ErrorBoxTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        previous_ = setErrorReporter(&boxes_);
    }
    void TearDown() override {
        setErrorReporter(previous_);
        MainWindowTest::TearDown();
    }

    // Presses the left button on the scroll bar's arrow that adds a step, and holds it.
    static void pressAddArrow(QScrollBar& bar) {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar.orientation();
        if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        const QPoint arrow =
            bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).center();
        QMouseEvent press(QEvent::MouseButtonPress, arrow, bar.mapToGlobal(arrow), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
    }

    // Longer than the repeat's first delay (500 ms) and many of its steps.
    ModalBoxRecorder boxes_{1500};

private:
    ErrorReporter* previous_ = nullptr;
};

TEST_F(ErrorBoxTest, HeldScrollBarArrowWithAnUnwritableFrameFileShowsOneBox) {
    fs::create_directory(MaskFramePath());  // the working frame file cannot be written
    QScrollBar& bar = control<QScrollBar>("ScrollBar1");
    form_->show();
    const int start = bar.value();

    pressAddArrow(bar);
    ModalBoxRecorder::spin(800);  // after the box: the release went to it, the arrow must be still

    EXPECT_EQ(boxes_.shown, QStringList{"Cannot create file " + QString::fromStdString(MaskFramePath().string()) + "."});
    EXPECT_EQ(bar.value(), start + bar.singleStep());
}

TEST_F(ErrorBoxTest, TheSameFailureIsNotShownAgainWhileItsBoxIsOpen) {
    boxes_.whileOpen = [] {
        for (const char* message : {"Same failure", "Another failure"})
            QTimer::singleShot(10, [message] { dispatch([message] { throw Failure(message); }); });
    };
    dispatch([] { throw Failure("Same failure"); });
    EXPECT_EQ(boxes_.shown, (QStringList{"Same failure.", "Another failure."}));
}

TEST_F(ErrorBoxTest, FailedAllocationReadsAsASentence) {
    dispatch([] { throw std::bad_alloc(); });
    EXPECT_EQ(boxes_.shown, QStringList{"Not enough memory to run this command."});
}

}  // namespace
}  // namespace mien::ui::main_testing
