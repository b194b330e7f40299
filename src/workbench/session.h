#pragma once
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detect/feature_detector.h"
#include "imaging/history.h"
#include "imaging/marks.h"
#include "imaging/shared_parts.h"
#include "workbench/recipe.h"
#include "workbench/workbench.h"

namespace mien {

// What the marks export needs besides the workbench's state: the photo the frame came from and
// the marks as the clicks gave them.
struct MarkTracking {
    std::string photo;  // empty: the frame comes from no photo the session knows
    int photoWidth = 0;   // the size the working frame was resampled from
    int photoHeight = 0;
    std::int32_t firstLandmark = 0;  // the landmark count when the photo was opened
    std::optional<TPoint> firstCorner;
    std::optional<MarksBox> box;
    std::optional<TPoint> seed;
    int threshold = 0;
};

// The state of a session at one moment. Pictures, grids and working files are shared with the
// snapshot before it while they do not change; the rest is small and held by value.
struct SessionSnapshot {
    WorkbenchState rest;  // without its pictures and grids
    Shared<Picture> source, selection, result, binarization;
    Shared<PackedGrid> filterGrid, maskGrid, maskSnapshot;
    Shared<FileImage> maskFrame, growResult;
    MarkTracking marks;

    template <class F>
    void forEachPart(F&& f) const {
        for (const Shared<Picture>& picture : {source, selection, result, binarization})
            f(picture.get(), heldBytes(*picture));
        for (const Shared<PackedGrid>& grid : {filterGrid, maskGrid, maskSnapshot}) f(grid.get(), heldBytes(*grid));
        for (const Shared<FileImage>& file : {maskFrame, growResult}) f(file.get(), heldBytes(*file));
        f(this, sizeof *this + restBytes());
    }

    std::size_t restBytes() const;
};

// How a recipe runs: which photo takes the place of the files its open and import steps name,
// where its save steps write, and where the names it gives are read from.
struct ReplayPlace {
    std::optional<std::string> photo;
    std::optional<std::filesystem::path> saveFolder;  // none: the names as the recipe gives them
    std::filesystem::path recipeFolder;               // relative names are read from here
    // How the photo is brought in, Open or Import photo; none: as Workbench::importsAsPhoto()
    // chooses by its name.
    std::optional<RecipeStep::Kind> photoKind = std::nullopt;
};

// The marks were asked for while the frame comes from no known photo.
class NoMarkedPhoto : public ProblemFailure {
public:
    NoMarkedPhoto();
};

// A workbench with undo and redo of every command and a record of the steps that made its state.
// The windows and mien-cli run commands through perform(); undone steps leave the record.
class Session {
public:
    using Steps = History<SessionSnapshot, Recipe>;

    explicit Session(Workbench& workbench, Steps::Limits limits = {});

    Workbench& workbench() { return workbench_; }
    const Workbench& workbench() const { return workbench_; }

    // Runs one command as one undo step; a threshold step right after a threshold step, or an
    // edit of the same control right after one, joins it. Undo and redo steps undo and redo. A
    // failing command is not recorded, and leaves an undo step only when it changed something.
    Notice perform(const RecipeStep& step);
    // Runs a command that is no recipe step as one undo step named `label`; the recipe does not
    // record it.
    Notice performUnrecorded(const std::string& label, const std::function<Notice()>& command);
    void undo();
    void redo();
    // What Undo and Redo would take back or do again; empty when nothing.
    std::string undoLabel() const;
    std::string redoLabel() const;

    // Runs the recipe's steps one by one, each its own undo step. A failing step ends the run
    // with "Step N (do): message".
    void run(const Recipe& recipe, const ReplayPlace& place = {});
    // The files the recipe's save steps write when it runs at the place, in step order.
    static std::vector<std::string> filesSaved(const Recipe& recipe, const ReplayPlace& place);
    // Whether the recipe brings a photo in by an open or import step.
    static bool bringsInPhoto(const Recipe& recipe);

    // The steps since the open or import that brought the current photo in, that step first; all
    // steps done when no photo was brought in.
    Recipe recorded() const;
    // The step that brought the current photo in; nothing before one.
    std::optional<RecipeStep> photoStep() const;
    // Detect features finds faces with this detector; without one, the cascades are loaded at the
    // first detect step.
    void useDetector(std::shared_ptr<const FeatureDetector> detector) { detector_ = std::move(detector); }
    // Where that first detect step loads the cascades from.
    void useCascadeFolder(std::filesystem::path folder) { cascadeFolder_ = std::move(folder); }
    // The threshold of the last binarization that went through; 0 before any.
    int threshold() const { return marks_.threshold; }
    // The marks on the current photo; NoMarkedPhoto when the frame comes from no known photo.
    Marks marks() const;
    const Steps& history() const { return history_; }

private:
    SessionSnapshot capture(const SessionSnapshot* previous);
    Shared<Picture> sharedPicture(const Picture& picture, Shared<Picture> SessionSnapshot::*slot,
                                  const SessionSnapshot* previous) const;
    void restore(const SessionSnapshot& wanted, const SessionSnapshot* current);
    // Does a step's commands again, as perform() did them, without recording them.
    void replay(const Recipe& steps);
    void rebuildAfterNewest();
    Notice execute(const RecipeStep& step);
    void recordFailed(const std::string& label, SessionSnapshot before);
    void track(const RecipeStep& step, bool firstCorner);
    Notice detectFeatures();
    std::shared_ptr<const FeatureDetector> madeDetector() const;
    void clickTracked(const RecipeStep& click);
    // Runs a step of a recipe; a failure or a notice is thrown as the cause of `where`.
    void performOrThrow(const RecipeStep& step, Problem where);

    Workbench& workbench_;
    Steps history_;
    // The snapshot taken last, for the next one to share what did not change since: the history
    // may have let go of it already. Nothing after an undo or redo that made the state again.
    std::optional<SessionSnapshot> lastCapture_;
    Recipe recorded_;
    MarkTracking marks_;
    std::shared_ptr<const FeatureDetector> detector_;
    std::filesystem::path cascadeFolder_ = defaultCascadeFolder();
};

}  // namespace mien
