#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QMainWindow;

namespace mien::ui {

// What the Preferences dialog keeps between runs, in the platform's config folder
// (~/.config/mien/mien.conf). Both take effect at the next start.
struct Preferences {
    QString language;  // kChinese or kEnglish; empty: never chosen
    QString dataRoot;  // empty: $MIEN_DRIVE_D or the default folder
};

Preferences loadPreferences();
// What the Preferences dialog starts with: the saved preferences, with the language in use in
// this run (which --lang or $MIEN_LANG may have chosen over the saved one).
Preferences shownPreferences();
void savePreferences(const Preferences& preferences);

// Points $MIEN_DRIVE_D at the preferred data root; a variable set by the user still wins.
void applyDataRootPreference(const Preferences& preferences);

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(const Preferences& current, QWidget* parent = nullptr);

    Preferences chosen() const;

private:
    void chooseFolder();

    QComboBox* language_;
    QLineEdit* dataRoot_;
};

// Adds the Preferences menu after the window's existing menus.
void addPreferencesMenu(QMainWindow& window);

}  // namespace mien::ui
