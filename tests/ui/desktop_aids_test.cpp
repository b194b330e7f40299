// What makes the windows a desktop citizen without changing them by default: the language
// choice and the translations, tooltips and status-bar hints, and the stored preferences.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "ui/browser.h"
#include "ui/edit_menu.h"
#include "ui/hints.h"
#include "ui/language.h"
#include "ui/magnifier_window.h"
#include "ui/preferences.h"
#include "ui/tform1.h"
#include "ui/tform2.h"
#include "ui/threshold_window.h"

namespace mien::ui {
namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so it must outlive the object; the callers pass
    // literals. The old value is copied, because a later setenv may invalidate what getenv
    // returned. A null value unsets the variable, while "" sets it to empty.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // An empty optional means the variable did not exist, so it is removed again rather than left
    // as an empty string.
    ~ScopedVariable() {
        if (previous_) setenv(name_, previous_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(LanguageChoice, OptionThenVariableThenPreferenceThenChinese) {
    struct Case {
        QStringList arguments;
        const char* variable;
        QString saved;
        QString expected;
    };
    // Region and encoding do not matter: en_US and en_GB.UTF-8 both give English. An option
    // without its value is passed over, so the saved "en" counts. An unknown language such as "fr"
    // does end the search, with Chinese, although "en" is saved.
    const Case cases[] = {
        {{"mien"}, nullptr, "", kChinese},
        {{"mien"}, nullptr, "en", kEnglish},
        {{"mien", "--lang", "en"}, nullptr, "", kEnglish},
        {{"mien", "--lang=en_US"}, nullptr, "", kEnglish},
        {{"mien"}, "en_GB.UTF-8", "", kEnglish},
        {{"mien", "--lang", "zh_TW"}, "en", "en", kChinese},
        {{"mien"}, "zh_TW", "en", kChinese},
        {{"mien", "--lang"}, nullptr, "en", kEnglish},
        {{"mien", "--lang", "fr"}, nullptr, "en", kChinese},
    };
    // The system language is English throughout, yet the first case expects Chinese: LANG must
    // have no say.
    const ScopedVariable englishSystem("LANG", "en_US.UTF-8");
    for (const Case& c : cases) {
        // Set anew for each case and restored after it, so that no case sees the variable of the
        // one before.
        const ScopedVariable variable("MIEN_LANG", c.variable);
        EXPECT_EQ(chosenLanguage(c.arguments, c.saved), c.expected)
            << c.arguments.join(' ').toStdString() << " MIEN_LANG=" << (c.variable ? c.variable : "(unset)")
            << " saved=" << c.saved.toStdString();
    }
}

// Visible texts of a window: its title, and every caption of its labels, buttons, group boxes,
// menus and menu items.
QStringList captionsOf(const QWidget& window) {
    // Descendants at any depth are included, so captions inside group boxes are found. Empty
    // captions are kept too, and the Chinese test below would fail on one in an added window.
    QStringList captions{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) captions << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) captions << button->text();
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) captions << box->title();
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        captions << menu->title();
        for (const QAction* action : menu->actions()) captions << action->text();
    }
    return captions;
}

bool hasHanCharacters(const QString& text) {
    // Compiled once, on the first call. One Han character is enough, so mixed captions such as
    // 開啟Form2 count as Chinese.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// A translation installed for one scope.
class ScopedTranslation {
public:
    // The translator may be null when nothing could be loaded, so tests assert loaded() before
    // they look at captions.
    explicit ScopedTranslation(const QString& language)
        : translator_(installTranslation(*QCoreApplication::instance(), language)) {}
    // This object owns the translator: it is taken out of the application first and then deleted.
    ~ScopedTranslation() {
        if (translator_) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
    }
    bool loaded() const { return translator_ != nullptr; }

private:
    QTranslator* translator_;
};

TEST(Translations, AreBuiltBesideTheBinaryFolder) {
    // The file name carries the language code, so each language needs its own mien_ file in the
    // folder.
    for (const QString& language : {kChinese, kEnglish})
        EXPECT_TRUE(QDir(translationsFolder()).exists(QStringLiteral("mien_%1.qm").arg(language)))
            << language.toStdString() << " in " << translationsFolder().toStdString();
}

TEST(Translations, EnglishLeavesNoChineseCaptionAndKeepsTheEnglishOnes) {
    // Installed before the forms are made, because they take their captions in the language
    // present at that time.
    const ScopedTranslation english(kEnglish);
    ASSERT_TRUE(english.loaded());
    TForm1 form1;
    TForm2 form2;
    // The hints and the preferences menu are added first, so that their texts go through the check
    // for Chinese as well.
    addMainWindowHints(form1);
    addPreferencesMenu(form1);
    addCompositionWindowHints(form2);
    for (const QWidget* window : {static_cast<QWidget*>(&form1), static_cast<QWidget*>(&form2)})
        for (const QString& caption : captionsOf(*window))
            EXPECT_FALSE(hasHanCharacters(caption)) << caption.toStdString();

    // Having no Chinese left is not enough, since a wrong or empty caption would pass the loop;
    // these samples pin the exact wording.
    EXPECT_EQ(form1.windowTitle(), QStringLiteral("Image Processing In Experimental "));
    EXPECT_EQ(form1.findChild<QGroupBox*>("GroupBox5")->title(), QStringLiteral("Source Picture Area"));
    EXPECT_EQ(form1.findChild<QMenu*>("File1")->title(), QStringLiteral("File"));
    EXPECT_EQ(form1.findChild<QAction*>("N1")->text(), QStringLiteral("Save Selection Range"));
    EXPECT_EQ(form1.findChild<QPushButton*>("Button2")->text(), QStringLiteral("Region Grow"));
    EXPECT_EQ(form1.findChild<QLabel*>("Label2")->text(), QStringLiteral("Red="));
    EXPECT_EQ(form2.Button2->text(), QStringLiteral("Eyebrows"));
    EXPECT_EQ(form1.findChild<QWidget*>("Image2")->toolTip(),
              QStringLiteral("Selection pane: the working frame. Click to add a landmark"));
}

TEST(Translations, ChineseKeepsTheFormCaptionsAndTranslatesTheHints) {
    const ScopedTranslation chinese(kChinese);
    ASSERT_TRUE(chinese.loaded());
    TForm1 form1;
    addMainWindowHints(form1);
    EXPECT_EQ(form1.findChild<QGroupBox*>("GroupBox5")->title(), QStringLiteral(u"原始圖檔載入區"));
    EXPECT_EQ(form1.findChild<QAction*>("OpenForm")->text(), QStringLiteral(u"開啟Form2"));
    EXPECT_EQ(form1.findChild<QWidget*>("Image2")->toolTip(), QStringLiteral(u"選取區：工作框。點一下加入特徵點"));
}

// The menus of the forms themselves; every other menu is one the program adds.
bool isFormMenu(const QString& name) {
    // Menus are told apart by object name. One missing from this list counts as added by the
    // program, and the Chinese test then demands that its title and items be in Chinese.
    static const QStringList formMenus{"File1", "Action1", "SkinSegmentation1", "Edge1", "Feature1", "Close1"};
    return formMenus.contains(name);
}

// The titles and items of the menus the program adds to a window.
QStringList addedMenuTexts(const QWidget& window) {
    QStringList texts;
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        if (isFormMenu(menu->objectName())) continue;
        texts << menu->title();
        for (const QAction* action : menu->actions()) texts << action->text();
    }
    return texts;
}

// Every tooltip of a window: its controls', its menus' and their items'.
QStringList tooltipsOf(const QWidget& window) {
    QStringList tooltips;
    // Widgets without a tooltip are left out here; that none is missing is checked separately by
    // expectTooltipsEverywhere.
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty()) tooltips << widget->toolTip();
    // Nothing is filtered for menus: Qt falls back to the caption where an action has no tooltip
    // of its own, so an untranslated caption shows up here as well.
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        tooltips << menu->menuAction()->toolTip();
        for (const QAction* action : menu->actions()) tooltips << action->toolTip();
    }
    return tooltips;
}

// The main and composition windows with everything the program adds to them, and the windows
// and dialogs of the added menus, made under the language installed at the time.
struct AddedWindows {
    // The members are already built when this body runs, so a translation has to be installed
    // before the struct is created, not merely before texts() is called.
    AddedWindows() {
        addMainWindowHints(form1);
        addPreferencesMenu(form1);
        addCompositionWindowHints(form2);
    }
    QStringList texts() const {
        // Of the two forms only the added menus and the tooltips are taken, since the forms' own
        // captions are partly English in either language. The added windows below give all their
        // captions.
        QStringList texts = addedMenuTexts(form1) + addedMenuTexts(form2) + tooltipsOf(form1) + tooltipsOf(form2);
        for (const QWidget* window : {static_cast<const QWidget*>(&thresholdWindow),
                                      static_cast<const QWidget*>(&magnifier), static_cast<const QWidget*>(&preferences)})
            texts << captionsOf(*window) << tooltipsOf(*window);
        return texts;
    }

    TForm1 form1;
    TForm2 form2;
    ThresholdWindow thresholdWindow;
    MagnifierWindow magnifier;
    PreferencesDialog preferences{Preferences{}};
};

TEST(Translations, ChineseShowsTheAddedMenusWindowsAndEveryTooltipInChinese) {
    const ScopedTranslation chinese(kChinese);
    ASSERT_TRUE(chinese.loaded());
    // Qt's own standard buttons: their translations are Qt's, not the program's.
    const QStringList sameInBothLanguages{"OK", "Cancel"};
    const AddedWindows windows;
    // The mnemonic sign is removed before the lookup, so "&OK" is found as "OK".
    for (const QString& text : windows.texts())
        EXPECT_TRUE(hasHanCharacters(text) || sameInBothLanguages.contains(QString(text).remove(QLatin1Char('&'))))
            << text.toStdString();
    EXPECT_EQ(windows.form1.findChild<QAction*>("ImportPhoto1")->text(), QStringLiteral(u"匯入相片..."));
    EXPECT_EQ(windows.form1.findChild<QMenu*>("Tools1")->title(), QStringLiteral(u"工具"));
}

TEST(Translations, EnglishShowsTheAddedMenusWindowsAndEveryTooltipInEnglish) {
    const ScopedTranslation english(kEnglish);
    ASSERT_TRUE(english.loaded());
    const AddedWindows windows;
    for (const QString& text : windows.texts()) EXPECT_FALSE(hasHanCharacters(text)) << text.toStdString();
    EXPECT_EQ(windows.form1.findChild<QAction*>("ImportPhoto1")->text(), QStringLiteral("Import photo..."));
    EXPECT_EQ(windows.form1.findChild<QMenu*>("Tools1")->title(), QStringLiteral("Tools"));
}

// Undo and Redo name their step in the window's language; the steps of the form's commands by
// the captions of their items and buttons, which stay as they are where they are English.
TEST(Translations, UndoAndRedoNameTheStepInTheWindowsLanguage) {
    // The label is the English name under which a step is recorded; the other two are the full
    // Undo captions expected for it.
    const struct {
        const char* label;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"Colour reverse", "復原 色彩反轉", "Undo Colour reverse"},
        {"Threshold 90", "復原 二值化閥值 90", "Undo Threshold 90"},
        {"Region Grow", "復原 Region Grow", "Undo Region Grow"},
        {"Click on the selection pane", "復原 點擊選取區", "Undo Click on the selection pane"},
        {"Drop of brow7.bmp", "復原 拖放 brow7.bmp", "Undo Drop of brow7.bmp"},
        {"Import photo", "復原 匯入相片", "Undo Import photo"},
    };
    for (const QString& language : {kChinese, kEnglish}) {
        const ScopedTranslation translation(language);
        ASSERT_TRUE(translation.loaded());
        QMainWindow window;
        // The two callbacks do nothing, because only the captions are looked at and no action is
        // triggered.
        EditMenu menu(window, [] {}, [] {});
        // Before the first refresh there is no step to name, so the bare word is shown.
        EXPECT_EQ(menu.undoAction()->text(), language == kChinese ? QStringLiteral(u"復原") : QStringLiteral("Undo"));
        for (const auto& c : cases) {
            // The same step goes to both actions, so the Redo caption can be derived from the Undo
            // one.
            menu.refresh(c.label, c.label);
            const QString undo = QString::fromUtf8(language == kChinese ? c.chinese : c.english);
            EXPECT_EQ(menu.undoAction()->text(), undo) << c.label;
            // Only the leading word differs. It takes two characters in Chinese and four in
            // English: "Undo Threshold 90" without its first four is " Threshold 90", which gives
            // "Redo Threshold 90".
            const QString redo = language == kChinese ? QString::fromUtf8("重做") + undo.mid(2) : "Redo" + undo.mid(4);
            EXPECT_EQ(menu.redoAction()->text(), redo) << c.label;
        }
    }
}

// The controls of the forms: the names that the forms give them.
bool isControlName(const QString& name) {
    // A known prefix and a number, with nothing before or after: "Image2" matches, while Qt's
    // inner widgets such as "qt_scrollarea_viewport" do not and need no tooltip.
    static const QRegularExpression control(QStringLiteral("^(Image|Label|Edit|Button|ScrollBar|ScrollBox|ListBox|"
                                                           "ListView|GroupBox)\\d+$"));
    return control.match(name).hasMatch();
}

void expectTooltipsEverywhere(const QWidget& window) {
    // Counted so that the check cannot pass on a window where no name matched.
    int controls = 0;
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (isControlName(widget->objectName())) {
            ++controls;
            EXPECT_FALSE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
        }
    EXPECT_GT(controls, 0);
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        // Qt keeps the tooltips of menu items hidden unless the menu is told to show them, so
        // having the texts is not enough.
        EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
        // A tooltip equal to the caption counts as missing: it tells the user nothing more, and Qt
        // supplies the caption by itself when none is set.
        for (const QAction* action : menu->actions())
            EXPECT_FALSE(action->toolTip().isEmpty() || action->toolTip() == action->text())
                << action->objectName().toStdString();
    }
}

TEST(Hints, EveryControlAndMenuItemHasATooltip) {
    TForm1 form1;
    addMainWindowHints(form1);
    // Added before the check, so that the items of the added menus need tooltips too.
    addPreferencesMenu(form1);
    expectTooltipsEverywhere(form1);
    TForm2 form2;
    addCompositionWindowHints(form2);
    expectTooltipsEverywhere(form2);
    TForm3 browser;
    addBrowserHints(browser);
    expectTooltipsEverywhere(browser);
}

QString statusAfterEntering(QMainWindow& window, const char* control) {
    QWidget* widget = window.findChild<QWidget*>(control);
    // Returns a text instead of using a null pointer, so a misspelt name fails the caller's
    // comparison without a crash.
    if (!widget) return QStringLiteral("(no control)");
    // sendEvent delivers at once, so the status bar already holds the hint when it is read on
    // return.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
    return window.statusBar()->currentMessage();
}

TEST(Hints, TheStatusBarSaysWhatAClickOnAPaneDoes) {
    TForm1 form1;
    addMainWindowHints(form1);
    TForm2 form2;
    addCompositionWindowHints(form2);
    // No translation is installed here, so the hints are expected in English. Image2 occurs on
    // both forms with different hints, which is why each case names its window.
    const struct {
        QMainWindow& window;
        const char* pane;
        QString says;
    } cases[] = {
        {form1, "Image1", "Click twice to mark a box"},
        {form1, "Image2", "Click to add a landmark"},
        {form1, "Image3", "Click to set the region-grow seed"},
        {form2, "Image2", "Drag a component onto the canvas, then click to stamp"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(statusAfterEntering(c.window, c.pane).contains(c.says)) << c.pane;
}

TEST(Hints, TheWindowGrowsByTheStatusBarAndNoControlMoves) {
    // An untouched form is the measure, so the expected sizes need no fixed numbers.
    TForm1 plain;
    TForm1 hinted;
    addMainWindowHints(hinted);
    // The window is never shown, so isVisible() would be false; isVisibleTo asks whether the bar
    // would appear along with its window.
    ASSERT_TRUE(hinted.statusBar()->isVisibleTo(&hinted));
    EXPECT_EQ(hinted.height(), plain.height() + hinted.statusBar()->sizeHint().height());
    EXPECT_EQ(hinted.width(), plain.width());
    // A window that is not shown has not been laid out yet. Both layouts are activated so that the
    // geometries compared are final ones.
    hinted.layout()->activate();
    plain.layout()->activate();
    EXPECT_EQ(hinted.centralWidget()->geometry(), plain.centralWidget()->geometry());
    for (const QWidget* control : plain.findChildren<QWidget*>()) {
        // Goes by the forms' own controls, so Qt's inner widgets are not compared; each name is
        // then looked up in the hinted window.
        if (!isControlName(control->objectName())) continue;
        EXPECT_EQ(hinted.findChild<QWidget*>(control->objectName())->geometry(), control->geometry())
            << control->objectName().toStdString();
    }
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configDir_.isValid());
        // Sends the user's settings to a new temporary folder, so that tests neither read nor
        // overwrite real preferences. It must come before the first load or save of a test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir_.path());
    }

    QTemporaryDir configDir_;
};

TEST_F(PreferencesTest, AreStoredAndReadBack) {
    // Nothing has been saved in the new folder yet, and a missing file reads as no preference.
    EXPECT_TRUE(loadPreferences().language.isEmpty());
    savePreferences({kEnglish, QStringLiteral("/srv/faces")});
    const Preferences read = loadPreferences();
    EXPECT_EQ(read.language, kEnglish);
    EXPECT_EQ(read.dataRoot, QStringLiteral("/srv/faces"));
    // The place on disk is part of the check, so moving the file would show here and not only as
    // lost preferences.
    EXPECT_TRUE(QFile::exists(configDir_.filePath(QStringLiteral("mien/mien.conf"))));
}

TEST_F(PreferencesTest, TheDataRootVariableWinsOverThePreference) {
    // A null pointer means unset, in the input and in the result. The last case shows that an
    // empty preference leaves the variable unset instead of making it an empty string.
    const struct {
        const char* variable;
        QString preferred;
        const char* expected;
    } cases[] = {
        {nullptr, "/srv/faces", "/srv/faces"},
        {"/tmp/mine", "/srv/faces", "/tmp/mine"},
        {nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        // Also cleans up after applyDataRootPreference: whatever it put into the environment goes
        // when the scope ends, before the next case.
        const ScopedVariable variable("MIEN_DRIVE_D", c.variable);
        applyDataRootPreference({kChinese, c.preferred});
        const char* now = std::getenv("MIEN_DRIVE_D");
        EXPECT_EQ(now ? std::string(now) : "(unset)", c.expected ? c.expected : "(unset)") << c.preferred.toStdString();
    }
}

TEST_F(PreferencesTest, TheDialogShowsAndReturnsTheChoice) {
    // The dialog is never run; chosen() reads back what the constructor put into the controls.
    const PreferencesDialog dialog({kEnglish, QStringLiteral("/srv/faces")});
    const Preferences chosen = dialog.chosen();
    EXPECT_EQ(chosen.language, kEnglish);
    EXPECT_EQ(chosen.dataRoot, QStringLiteral("/srv/faces"));
    // Without a stored language the dialog offers Chinese, the same default that chosenLanguage
    // falls back to.
    EXPECT_EQ(PreferencesDialog({}).chosen().language, kChinese);
}

// The dialog shows the language the windows speak now, whichever way it was chosen; the rest is
// what was saved.
TEST_F(PreferencesTest, TheDialogShowsTheLanguageInUse) {
    // The saved language is Chinese, so the English round proves that the one in use is shown and
    // not the saved one.
    savePreferences({kChinese, QStringLiteral("/srv/faces")});
    for (const QString& inUse : {kEnglish, kChinese}) {
        setLanguageInUse(inUse);
        const Preferences shown = shownPreferences();
        EXPECT_EQ(shown.language, inUse);
        EXPECT_EQ(shown.dataRoot, QStringLiteral("/srv/faces"));
        EXPECT_EQ(PreferencesDialog(shown).chosen().language, inUse);
    }
    {
        // The loop ended on Chinese, so the English seen next can only come from installing the
        // translation, which also records the language in use.
        const ScopedTranslation english(kEnglish);
        EXPECT_EQ(languageInUse(), kEnglish);
    }
    // The language in use outlasts the scope of the translation above, so it is set back for the
    // tests that follow.
    setLanguageInUse(kChinese);
}

TEST_F(PreferencesTest, TheMenuComesAfterTheFiveOfTheForm) {
    TForm1 form;
    addPreferencesMenu(form);
    const QList<QAction*> menus = form.menuBar()->actions();
    // The five of the form, the menus the program adds, and Preferences last.
    const QStringList expected{"File1", "Action1", "SkinSegmentation1", "Edge1", "Feature1",
                               "EditMenu", "RecipeMenu", "Photo1", "Tools1"};
    // Nine named menus and Preferences make ten. A fatal check, because the loop below indexes the
    // list by the expected names.
    ASSERT_EQ(menus.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(menus[i]->menu()->objectName(), expected[i]);
    const auto* preferences = form.findChild<QAction*>("Preferences1");
    ASSERT_NE(preferences, nullptr);
    // value(0) gives null for an empty menu instead of reading past the list, so an empty last
    // menu fails the comparison.
    EXPECT_EQ(menus.last()->menu()->actions().value(0), preferences);
    EXPECT_FALSE(preferences->shortcut().isEmpty());
}

}  // namespace
}  // namespace mien::ui
