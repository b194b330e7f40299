/*
 * Keeps two choices, the interface language and the data root folder, in per-user settings and
 * lets the user edit them in a modal dialog. The menu item fills the dialog from shownPreferences
 * and, on OK, passes chosen() to savePreferences, which only stores the values.
 * applyDataRootPreference hands a loaded folder on through the MIEN_DRIVE_D environment variable,
 * so it has to run before the code that reads that variable.
 */
#include "ui/preferences.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

#include "ui/dispatch.h"
#include "ui/language.h"

namespace mien::ui {

namespace {

// The keys are part of the stored format: after a rename, values saved under the old key read back
// as empty.
const QString kLanguageKey = QStringLiteral("language");
const QString kDataRootKey = QStringLiteral("dataRoot");

// QSettings can be neither copied nor moved. Returning the temporary directly builds it in the
// caller's variable; returning a named local would not compile.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mien"), QStringLiteral("mien"));
}

QString dataRootPlaceholder() {
    return QCoreApplication::translate("Preferences", "$MIEN_DRIVE_D, else ~/.local/share/mien/D");
}

}  // namespace

// A key that was never saved gives an invalid QVariant, whose toString is empty, so a first run
// yields two empty strings.
Preferences loadPreferences() {
    const QSettings stored = settings();
    return {stored.value(kLanguageKey).toString(), stored.value(kDataRootKey).toString()};
}

// Only the language is replaced; the data root stays the saved one even when MIEN_DRIVE_D points
// elsewhere. As OK stores both fields, confirming the dialog also saves the language of this run.
Preferences shownPreferences() {
    Preferences shown = loadPreferences();
    shown.language = languageInUse();
    return shown;
}

void savePreferences(const Preferences& preferences) {
    QSettings stored = settings();
    stored.setValue(kLanguageKey, preferences.language);
    stored.setValue(kDataRootKey, preferences.dataRoot);
    // Writes the values out now instead of waiting for the destructor.
    stored.sync();
}

void applyDataRootPreference(const Preferences& preferences) {
    // A variable that is set but empty counts as unset here and is replaced. After a folder has
    // been applied, further calls in the same process change nothing, because the variable then
    // has a value.
    if (preferences.dataRoot.isEmpty() || !qEnvironmentVariableIsEmpty("MIEN_DRIVE_D")) return;
    qputenv("MIEN_DRIVE_D", preferences.dataRoot.toLocal8Bit());
}

PreferencesDialog::PreferencesDialog(const Preferences& current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QCoreApplication::translate("Preferences", "Preferences"));

    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("Language"));
    // The second argument is the item's data. findData and chosen() go by it, so a displayed name
    // can change without affecting saved settings.
    language_->addItem(QStringLiteral(u"中文（繁體）"), kChinese);
    language_->addItem(QStringLiteral("English"), kEnglish);
    // findData gives -1 when no item carries the value, which would leave the box without a
    // selection and chosen() with an empty language. The normalized value must therefore be one of
    // the two codes added above.
    language_->setCurrentIndex(language_->findData(normalizedLanguage(current.language)));
    language_->setToolTip(
        QCoreApplication::translate("Preferences", "The language of every window, from the next start on"));

    dataRoot_ = new QLineEdit(current.dataRoot, this);
    dataRoot_->setObjectName(QStringLiteral("DataRoot"));
    dataRoot_->setPlaceholderText(dataRootPlaceholder());
    dataRoot_->setToolTip(QCoreApplication::translate("Preferences",
                                                      "The folder of the working files and the component "
                                                      "pictures; $MIEN_DRIVE_D still wins when it is set"));
    auto* browse = new QPushButton(QCoreApplication::translate("Preferences", "Choose..."), this);
    browse->setObjectName(QStringLiteral("ChooseDataRoot"));
    browse->setToolTip(QCoreApplication::translate("Preferences", "Choose the data root folder"));
    connect(browse, &QPushButton::clicked, this, &PreferencesDialog::chooseFolder);

    auto* folderRow = new QHBoxLayout;
    // The stretch factor gives the spare width to the field, while the button keeps its own size.
    folderRow->addWidget(dataRoot_, 1);
    folderRow->addWidget(browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QCoreApplication::translate("Preferences", "Language:"), language_);
    form->addRow(QCoreApplication::translate("Preferences", "Data root:"), folderRow);
    const QString whenEffective = QCoreApplication::translate("Preferences", "Changes take effect at the next start.");
    form->addRow(new QLabel(whenEffective, this));
    form->addRow(buttons);
    setMinimumWidth(480);
}

// Trimming makes a field of blanks count as empty, which means no preferred folder.
Preferences PreferencesDialog::chosen() const {
    return {language_->currentData().toString(), dataRoot_->text().trimmed()};
}

void PreferencesDialog::chooseFolder() {
    const QString title = QCoreApplication::translate("Preferences", "Data root");
    const QString folder = QFileDialog::getExistingDirectory(this, title, dataRoot_->text());
    // Cancelling returns an empty string; without this test it would wipe the folder already in
    // the field.
    if (!folder.isEmpty()) dataRoot_->setText(folder);
}

void addPreferencesMenu(QMainWindow& window) {
    QMenu* menu = window.menuBar()->addMenu(QCoreApplication::translate("Preferences", "Settings"));
    menu->setObjectName(QStringLiteral("Settings1"));
    menu->setToolTipsVisible(true);
    QAction* open = menu->addAction(QCoreApplication::translate("Preferences", "Preferences..."));
    open->setObjectName(QStringLiteral("Preferences1"));
    open->setShortcuts(QKeySequence::Preferences);
    // Where the platform defines no standard Preferences key the list set above is empty, and
    // Ctrl+comma takes its place.
    if (open->shortcut().isEmpty()) open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    const QString hint = QCoreApplication::translate("Preferences", "Choose the language and the data root");
    open->setToolTip(hint);
    open->setStatusTip(hint);
    // The window is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(open, &QAction::triggered, &window, [&window] {
        dispatch([&window] {
            // A new dialog for each opening starts from the values stored by then, and edits
            // dropped with Cancel leave no trace.
            PreferencesDialog dialog(shownPreferences(), &window);
            if (dialog.exec() == QDialog::Accepted) savePreferences(dialog.chosen());
        });
    });
}

}  // namespace mien::ui
