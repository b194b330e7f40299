#pragma once
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <QStringList>
#include <QWidget>

#include "ui/dispatch.h"

namespace mien::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

// Builds one window into its global: the global holds the window as soon as it exists, then the
// window's creation handler (if it has one) runs through dispatch, so a failure there is shown
// once and creation goes on. If construction itself fails the global is reset and the failure
// propagates.
template <class Form>
std::unique_ptr<Form> createWindow(Form*& global) {
    std::unique_ptr<Form> window;
    try {
        window = std::make_unique<Form>();
    } catch (...) {
        global = nullptr;
        throw;
    }
    global = window.get();
    if constexpr (requires { window->FormCreate(); }) dispatch([&window] { window->FormCreate(); });
    return window;
}

// The five windows of the process, created in order Form1 .. Form5 and all hidden; they live
// until the set is destroyed, which resets the globals.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

private:
    static void resetGlobals();

    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
};

// Shows the main window and runs the event loop until the main window is closed, whatever other
// windows are visible then. Returns the loop's exit code.
int runMainWindow(TForm1& mainWindow);

// The picture named on the command line: the first argument that is neither an option nor the
// value of --lang (after "--", every argument is a name); none when there is none. Qt's own
// options are gone from QApplication::arguments() by then.
std::optional<std::string> pictureArgument(const QStringList& arguments);

// The program: the application object, the defaults of the data root, its lock (a second window
// on the root says so and asks before going on), the five windows, the event loop, with the
// picture named on the command line brought in as Import photo... brings it. Every failure is
// shown in the error message box; the libraries' own messages go to the system log. Returns 0.
int runApplication(int& argc, char** argv);

}  // namespace mien::ui
