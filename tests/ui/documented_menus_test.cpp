// The menu bars that the user guide lists, in both languages, against the menu bars the windows
// build: a menu added, moved or renamed without the guide following fails here.
#include <fstream>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTranslator>
#include <gtest/gtest.h>

#include "ui/hints.h"
#include "ui/language.h"
#include "ui/preferences.h"
#include "ui/tform1.h"
#include "ui/tform2.h"

namespace mien::ui {
namespace {

class Translation {
public:
    explicit Translation(const QString& language)
        : translator_(installTranslation(*QCoreApplication::instance(), language)) {}
    ~Translation() {
        if (!translator_) return;
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;
    bool loaded() const { return translator_ != nullptr; }

private:
    QTranslator* translator_;
};

QStringList menuTitles(const QMainWindow& window) {
    QStringList titles;
    for (const QAction* menu : window.menuBar()->actions()) titles << QString(menu->text()).remove(QLatin1Char('&'));
    return titles;
}

// The titles the guide lists on the line that starts with `label`, such as
// "Main window menu bar (en): File · Action · ...", emphasis taken off.
QStringList documentedTitles(const std::string& label) {
    std::ifstream guide(std::string(MIEN_SOURCE_ROOT) + "/docs/user-guide.md");
    for (std::string line; std::getline(guide, line);) {
        const std::size_t at = line.find(label);
        if (at == std::string::npos) continue;
        QString titles = QString::fromStdString(line.substr(at + label.size())).trimmed();
        titles.remove(QStringLiteral("**")).remove(QLatin1Char('`'));
        QStringList split = titles.split(QStringLiteral(" · "));
        for (QString& title : split) title = title.trimmed();
        return split;
    }
    ADD_FAILURE() << "docs/user-guide.md has no line with \"" << label << "\"";
    return {};
}

TEST(DocumentedMenus, TheUserGuideListsTheMenuBarsTheWindowsBuild) {
    for (const QString& language : {kChinese, kEnglish}) {
        const Translation translation(language);
        ASSERT_TRUE(translation.loaded()) << language.toStdString();
        TForm1 main;
        TForm2 composition;
        addMainWindowHints(main);
        addPreferencesMenu(main);
        addCompositionWindowHints(composition);
        const std::string code = language.toStdString();
        EXPECT_EQ(menuTitles(main), documentedTitles("Main window menu bar (" + code + "):"))
            << "in " << code << " the main window shows: " << menuTitles(main).join(QStringLiteral(" · ")).toStdString();
        EXPECT_EQ(menuTitles(composition), documentedTitles("Composition window menu bar (" + code + "):"))
            << "in " << code << " the composition window shows: "
            << menuTitles(composition).join(QStringLiteral(" · ")).toStdString();
    }
}

}  // namespace
}  // namespace mien::ui
