/*
 * Adds a menu of tools to the main window and ties two helper windows, a histogram and a
 * magnifier, to the window's panes and threshold bar. The scroll bar is where the threshold is
 * held: a choice in the histogram window sets the bar, and the bar's change refreshes the
 * histogram window. Pointer moves on the panes feed the magnifier, and clicks in the magnifier
 * come back to the main window's own handlers.
 */
#include "ui/eye_tools.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "ui/dispatch.h"
#include "ui/magnifier_window.h"
#include "ui/pane_widget.h"
#include "ui/tform1.h"
#include "ui/threshold_window.h"
#include "workbench/feature_marking.h"
#include "workbench/recipe.h"

namespace mien::ui {

namespace {

// The panes the magnifier follows, by their form names.
constexpr struct {
    const char* name;
    PaneId id;
} kPanes[] = {
    {"Image1", PaneId::Source},
    {"Image2", PaneId::Selection},
    {"Image4", PaneId::Result},
    {"Image3", PaneId::Binarization},
};

// New menus go after the five of the form, in a fixed order; the settings menu comes last.
void insertBeforePreferences(QMenuBar& bar, QMenu* menu) {
    // Without a menu named Settings1 in the bar the loop falls through and the new menu is
    // appended.
    for (QAction* action : bar.actions())
        if (action->menu() && action->menu()->objectName() == QStringLiteral("Settings1")) {
            bar.insertMenu(action, menu);
            return;
        }
    bar.addMenu(menu);
}

}  // namespace

EyeTools::EyeTools(TForm1& window)
    : QObject(&window),
      window_(window),
      thresholdWindow_(std::make_unique<ThresholdWindow>()),
      magnifier_(std::make_unique<MagnifierWindow>()) {
    insertBeforePreferences(*window.menuBar(), buildMenu());
    bindPanes();
    // The bar and the panes are looked up by object name, so the window's controls must exist
    // before this constructor runs.
    auto* scrollBar = window.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    connect(thresholdWindow_.get(), &ThresholdWindow::thresholdChosen, scrollBar, &QScrollBar::setValue);
    // A threshold chosen in the histogram window comes back here through the bar. The round trip
    // ends because a scroll bar emits nothing when set to the value it already has.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this] {
        if (thresholdWindow_->isVisible()) refreshThresholdWindow();
    });
    connect(magnifier_.get(), &MagnifierWindow::paneClicked, this, &EyeTools::clickPane);
}

// Defined here because the unique_ptrs need the complete window classes to delete them, and the
// header only declares those.
EyeTools::~EyeTools() = default;

QMenu* EyeTools::buildMenu() {
    auto* menu = new QMenu(tr("Tools"), &window_);
    menu->setObjectName(QStringLiteral("Tools1"));
    QAction* detect = menu->addAction(tr("Detect features"));
    detect->setObjectName(QStringLiteral("DetectFeatures1"));
    detect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // dispatch() reports a failed detection and then syncs the panes.
    connect(detect, &QAction::triggered, this, [this] { dispatch([this] { detectFeatures(); }); });
    QAction* histogram = menu->addAction(tr("Threshold histogram"));
    histogram->setObjectName(QStringLiteral("ThresholdHistogram1"));
    connect(histogram, &QAction::triggered, this, &EyeTools::showThresholdWindow);
    QAction* magnifier = menu->addAction(tr("Magnifier"));
    magnifier->setObjectName(QStringLiteral("Magnifier1"));
    connect(magnifier, &QAction::triggered, this, &EyeTools::showMagnifier);
    return menu;
}

void EyeTools::bindPanes() {
    for (const auto& [name, id] : kPanes) {
        auto* widget = window_.findChild<PaneWidget*>(QString::fromLatin1(name));
        connect(widget, &PaneWidget::mouseMove, this, [this, id = id](int x, int y) {
            // The number passed here is the one clickPane() turns back into a PaneId.
            if (magnifier_->isVisible()) magnifier_->follow(int(id), &window_.workbench().pane(id), QPoint(x, y));
        });
    }
}

// A step of the session, recorded in the recipe; the session loads the cascades at the first.
void EyeTools::detectFeatures() { window_.perform(RecipeStep::plain(RecipeStep::Kind::Detect)); }

void EyeTools::showThresholdWindow() {
    // Changes made while the window was hidden were skipped, so its content is brought up to date
    // before it shows.
    refreshThresholdWindow();
    thresholdWindow_->show();
    thresholdWindow_->raise();
}

void EyeTools::refreshThresholdWindow() {
    thresholdWindow_->setHistogram(selectionHistogram(window_.workbench()));
    thresholdWindow_->setThreshold(window_.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->value());
}

void EyeTools::showMagnifier() {
    magnifier_->show();
    magnifier_->raise();
}

// A click in the magnifier is a click on its pane at that picture pixel, run by the pane's own
// handler; the result pane has none.
void EyeTools::clickPane(int paneNumber, QPoint pixel) {
    const int x = pixel.x(), y = pixel.y();
    dispatch([&] {
        switch (PaneId(paneNumber)) {
            case PaneId::Source: window_.Image1MouseDown(x, y); break;
            case PaneId::Selection: window_.Image2MouseDown(x, y); break;
            case PaneId::Binarization: window_.SetRegionGrowSeed(x, y); break;
            case PaneId::Result: break;
        }
    });
    // Runs even after a failed click, since dispatch() does not let the exception out.
    if (thresholdWindow_->isVisible()) refreshThresholdWindow();
}

}  // namespace mien::ui
