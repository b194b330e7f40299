// Measures the program as a user meets it:
//   app_measure startup          start-up as the program does it, exits once the main window shows
//                                (with MIEN_LAUNCH_NS set, prints "shown MS", the time to that point)
//   app_measure slider PICTURE   one threshold step end to end (binarize, working frame file,
//                                repaint of the pane), median over the 256 positions, in microseconds
//   app_measure open PICTURE     peak resident memory around opening PICTURE, in MiB
//   app_measure import PHOTO N   Photo > Import photo of PHOTO end to end (decode, working frame,
//                                repaint of the panes), N times, each time in wall and CPU milliseconds
//   app_measure history PHOTO N  imports PHOTO, then runs N picture commands (a cycle of seven kinds)
//                                with undo on, each end to end; prints each command's milliseconds,
//                                the history it leaves and the peak resident memory
//   app_measure make-bmp IN W H OUT   IN (any format Qt reads) scaled to W x H, saved as a BMP
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sys/resource.h>
#include <time.h>
#include <utility>
#include <vector>

#include "imaging/paths.h"
#include "raster/picture_io.h"
#include "ui/app_shell.h"
#include "ui/dialogs.h"
#include "ui/forms.h"
#include "ui/photo_dialogs.h"
#include "ui/tform1.h"

namespace {

using namespace mien::ui;
using Clock = std::chrono::steady_clock;

class OpenOnce : public PictureDialogs {
public:
    explicit OpenOnce(std::string name) : name_(std::move(name)) {}
    std::optional<std::string> openPicture(QWidget*, const std::string&) override { return name_; }
    std::optional<std::string> savePicture(QWidget*, const std::string&) override { return std::nullopt; }

private:
    std::string name_;
};

// A message the commands leave (for example that a photo's proportions give no working frame)
// goes nowhere: a measurement shows no box.
class NoMessages : public MessageDialog {
public:
    void showMessage(const std::string&) override {}
};

void waitUntilShown(QWidget& window) {
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// The process's CPU time: on a machine shared with other work, wall time mostly measures waiting.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// With MIEN_LAUNCH_NS (the wall clock in nanoseconds when the process was launched, as
// "date +%s%N" gives it), prints the milliseconds from the launch to the shown main window.
int startup() {
    dispatch(mien::installDefaults);
    WindowSet windows;
    Form1->show();
    waitUntilShown(*Form1);
    if (const char* launched = std::getenv("MIEN_LAUNCH_NS")) {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::printf("shown %lld\n", (static_cast<long long>(now.count()) - std::atoll(launched)) / 1000000);
    }
    return 0;
}

int slider(const char* picture) {
    dispatch(mien::installDefaults);
    TForm1 window;
    Form1 = &window;
    OpenOnce dialogs(picture);
    setPictureDialogs(&dialogs);
    NoMessages quiet;
    setMessageDialog(&quiet);
    window.show();
    waitUntilShown(window);
    window.Open1Click();
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    std::vector<double> steps;
    for (int position = 1; position <= 255; ++position) {
        const auto start = Clock::now();
        bar->setValue(position);
        QCoreApplication::processEvents();  // the repaint that the step scheduled
        steps.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(steps.begin(), steps.end());
    std::printf("slider step median %.0f us, slowest %.0f us\n", steps[steps.size() / 2], steps.back());
    setMessageDialog(nullptr);
    setPictureDialogs(nullptr);
    Form1 = nullptr;
    return 0;
}

// Seven kinds, so that the 50th command is of the first command's kind.
int history(const char* photo, int count) {
    dispatch(mien::installDefaults);
    NoMessages quiet;
    setMessageDialog(&quiet);
    TForm1 window;
    Form1 = &window;
    window.show();
    waitUntilShown(window);
    window.runCommand("Import photo", [&] { return window.workbench().importPhoto(photo); });
    QCoreApplication::processEvents();
    const std::vector<std::pair<const char*, void (TForm1::*)()>> kinds{
        {"grayscale", &TForm1::GrayScale1Click}, {"reverse", &TForm1::ColorReverse1Click},
        {"skin-hsv", &TForm1::SkinColorSegmentation1Click}, {"sobel", &TForm1::SobelsEdgeSetection1Click},
        {"low-pass", &TForm1::LPF1Click}, {"skin-ycbcr", &TForm1::YCbCr1Click},
        {"threshold", &TForm1::ScrollBar1Change}};
    auto* bar = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    for (int i = 0; i < count; ++i) {
        const auto& [name, command] = kinds[std::size_t(i) % kinds.size()];
        const auto start = Clock::now();
        const double cpuStart = cpuMs();
        if (command == &TForm1::ScrollBar1Change)
            bar->setValue(40 + i);  // a step of its own: the command before it was no threshold
        else
            (window.*command)();
        QCoreApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("command %d %s %.1f ms (cpu %.1f ms)\n", i + 1, name, ms, cpuMs() - cpuStart);
        std::fflush(stdout);
    }
    const mien::Session& session = window.session();
    std::printf("history %zu steps, %.1f MiB held; peak memory %.1f MiB\n", session.history().undoCount(),
                double(session.history().memoryBytes()) / (1 << 20), peakMiB());
    Form1 = nullptr;
    setMessageDialog(nullptr);
    return 0;
}

int openPicture(const char* picture) {
    TForm1 window;
    Form1 = &window;
    OpenOnce dialogs(picture);
    setPictureDialogs(&dialogs);
    const double before = peakMiB();
    window.Open1Click();
    std::printf("peak memory %.1f MiB before Open, %.1f MiB after opening %s\n", before, peakMiB(), picture);
    setPictureDialogs(nullptr);
    Form1 = nullptr;
    return 0;
}

class ImportOnce : public PhotoDialogs {
public:
    explicit ImportOnce(std::string name) : name_(std::move(name)) {}
    std::optional<std::string> openPhoto(QWidget*) override { return name_; }
    std::optional<std::string> exportPicture(QWidget*) override { return std::nullopt; }
    std::optional<int> choose(QWidget*, const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<std::string> componentName(QWidget*, const std::string&) override { return std::nullopt; }
    bool confirmReplace(QWidget*, const std::string&) override { return false; }

private:
    std::string name_;
};

int importPhoto(const char* photo, int rounds) {
    dispatch(mien::installDefaults);
    TForm1 window;
    Form1 = &window;
    ImportOnce dialogs(photo);
    PhotoDialogs* previous = setPhotoDialogs(&dialogs);
    window.show();
    waitUntilShown(window);
    auto* import = window.findChild<QAction*>(QStringLiteral("ImportPhoto1"));
    if (!import) return 1;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const double cpuStart = cpuMs();
        import->trigger();
        QCoreApplication::processEvents();  // the repaint that the import scheduled
        std::printf("import %.1f ms, cpu %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                    cpuMs() - cpuStart);
    }
    setPhotoDialogs(previous);
    Form1 = nullptr;
    return 0;
}

int makeBmp(const char* input, int width, int height, const char* output) {
    const QImage image = QImage(QString::fromLocal8Bit(input))
                             .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return 1;
    mien::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            bitmap.setPixel(x, y, mien::rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        }
    mien::Picture picture;
    picture.set(std::move(bitmap));
    mien::savePicture(picture, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "startup") == 0) return startup();
    if (argc >= 3 && std::strcmp(argv[1], "slider") == 0) return slider(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "open") == 0) return openPicture(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "import") == 0) return importPhoto(argv[2], std::atoi(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "history") == 0) return history(argv[2], std::atoi(argv[3]));
    if (argc >= 6 && std::strcmp(argv[1], "make-bmp") == 0)
        return makeBmp(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    std::fprintf(stderr, "usage: app_measure startup | slider PICTURE | open PICTURE\n");
    return 2;
}
