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
#include "workbench/problem.h"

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

// A plain message a command leaves for the user: the window words it in the plain message
// dialog, mien-cli reports it as a failure. Nothing when the command had nothing to say.
using Notice = std::optional<Problem>;

// Runs the main window's commands. A failure is thrown as mien::Failure (a ProblemFailure for the
// workbench's own, or a standard exception) and leaves the state as far as the command got, as
// the window shows it.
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
    // How many more landmarks the Bezier outline needs before it draws: it draws 4, 7, 10, ...
    // points, counted since start-up; 0 when it draws with the points stored now.
    int bezierPointsWanted() const;
    void clearLandmarks();
    void regionGrow();
    // The cells of the last grown region in the working frame (the value 128 of the result).
    int grownCellCount() const;

    // Photo menu. importPhoto() reads a photograph (PNG, JPEG, TIFF, WebP, GIF or BMP, by its
    // content) into the source pane and goes on as open() does.
    Notice importPhoto(const std::string& fileName);
    // Whether a file of this name is brought in by Import photo rather than Open: its extension
    // is a photo format's (png, jpg, jpeg, tif, tiff, webp, gif), which Open does not read.
    static bool importsAsPhoto(const std::string& fileName);
    // open() or importPhoto(), as importsAsPhoto() chooses: how any picture file is brought in.
    Notice openOrImport(const std::string& fileName);

    // What the command line means by the clicks and typing of the window:
    // the box between two corners, marked as two clicks on the source pane from a fresh start;
    void markBox(TPoint first, TPoint second);
    // the region-grow seed, as a click on the binarization pane;
    void setSeed(int x, int y);
    // the bounds of region grow's fill, as a binarization of a picture of that size leaves them;
    void setFillBounds(int width, int height);
    // any picture file (Open's kinds or a photo) loaded into a pane as it stands, sized to it;
    void loadInto(PaneId pane, const std::string& fileName);
    // a pane as another workbench holds it, put in place of this one's;
    void putPane(PaneId pane, const ImagePane& picture);
    // the picture of a pane handed out, leaving the pane empty, once the work is done.
    Picture takePicture(PaneId pane);
    // Starts the box marking afresh: the next click on the source pane is a first corner.
    void restartBox();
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
