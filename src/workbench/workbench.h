#pragma once
// The command layer of the main window: one object per session that owns what the commands
// read and write, with one method per command. The windows and mien-cli both run commands here.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/skin.h"
#include "imaging/workspace.h"
#include "raster/pane.h"

namespace mien {

// The files that the commands keep between runs: the binarized working frame that region grow
// reads, the template whose header the result takes, and the result. An empty path is not kept.
struct WorkingFiles {
    std::filesystem::path maskFrame;     // zelqora/3.bmp
    std::filesystem::path growTemplate;  // zelqora/1.bmp
    std::filesystem::path growResult;    // zelqora/2.bmp

    // The working files under a data root.
    static WorkingFiles under(const std::filesystem::path& dataRoot);
};

enum class PaneId { Source, Selection, Result, Binarization };
enum class MouseButton { Left, Right, Middle };

// The pixel probe's read-out as the labels show it: decimal point '.', the window swaps in the
// locale's separator.
struct ProbeReadout {
    std::string red, green, blue;
    std::string y, cb, cr;
    std::string x, yPosition;
};

// Everything a command reads or writes, as start-up leaves it. A plain value: copy it to keep
// a state and assign it to go back to one.
struct WorkbenchState {
    static constexpr int kEditCount = 7;

    ImagePane source{2, 2, 119, 111};
    ImagePane selection{5, 17, 240, 320};
    ImagePane result{8, 16, 240, 320};
    ImagePane binarization{8, 17, 240, 320};
    Workspace workspace;
    // Edit1 .. Edit7 at [0] .. [6]: the threshold, the box corners, the region-grow seed.
    std::array<std::string, kEditCount> edits{"0", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};
    std::vector<std::string> landmarkLines;
    std::optional<ProbeReadout> probe;  // none until the first probe
    std::string openFileName;           // the name confirmed last in the open dialog
    std::string saveFileName;           // the name confirmed last in Save's dialog
    std::string saveResultFileName;     // the name confirmed last in Save selection range's dialog
    bool openedAsPhoto = false;         // that name came from Import photo: Recall reads a photo
};

// A plain message a command leaves for the user: the window shows it in the plain message
// dialog, mien-cli reports it as a failure. Nothing when the command had nothing to say.
using Notice = std::optional<std::string>;

// Runs the main window's commands. A failure is thrown as mien::Failure (or a standard
// exception) and leaves the state as far as the command got, as the window shows it.
class Workbench {
public:
    // Keeps no working files: threshold writes no frame, region grow has nothing to read.
    Workbench() = default;
    explicit Workbench(const std::filesystem::path& dataRoot);
    explicit Workbench(WorkingFiles files);

    const WorkbenchState& state() const { return state_; }
    WorkbenchState& state() { return state_; }
    const WorkingFiles& files() const { return files_; }
    ImagePane& pane(PaneId id);
    const std::string& edit(int number) const;  // Edit1 .. Edit7

    // File menu. open() loads the file into the source pane and puts the 240 x 320 working
    // frame into the selection and result panes; openCancelled() is what a cancelled dialog
    // leaves: the frame of an empty picture of the source pane's size.
    Notice open(const std::string& fileName);
    Notice openCancelled();
    void recall();  // reloads the name confirmed last in the open dialog, as it was read
    void save(const std::string& fileName);        // the binarization pane
    void saveResult(const std::string& fileName);  // the result pane

    // Picture commands
    void colorReverse();
    void grayscale();
    void lowPass();
    void skin(SkinRule rule);
    void sobel();
    void threshold(int value);
    void probe(int x, int y);

    // A mouse-down on a pane; every button acts alike. Source: the box corners, selection: a
    // landmark, binarization: the region-grow seed.
    void click(PaneId pane, int x, int y, MouseButton button);
    // Edit1 .. Edit7 as the user typed it.
    void setEdit(int number, const std::string& text);
    void bezier();
    void clearLandmarks();
    void regionGrow();

    // Photo menu. importPhoto() reads a photograph (PNG, JPEG, TIFF, WebP, GIF or BMP, by its
    // content) into the source pane and goes on as open() does.
    Notice importPhoto(const std::string& fileName);
    // The box marked on the source pane, cut from the picture as opened (read again, so nothing
    // drawn on the pane since is in it).
    Bitmap boxComponent() const;
    // The last region-grow result's region, cut from the working frame of the picture as opened.
    Bitmap regionComponent() const;

private:
    struct Box {
        int left, top, right, bottom;
    };
    Notice openAs(const std::string& fileName, bool photo);
    // Reads the file that Open or Import photo named last, the way that command read it.
    void readOpened(Picture& picture) const;
    Notice putFrame(const Bitmap& source, bool selectionShowsCopy);
    void markBoxCorner(int x, int y);
    void addLandmark(int x, int y);
    Box boxFromEdits() const;
    static std::size_t editIndex(int number);  // Edit1 .. Edit7 -> 0 .. 6
    std::string& editText(int number);

    WorkbenchState state_;
    WorkingFiles files_;
};

}  // namespace mien
