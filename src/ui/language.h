#pragma once
#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace mien::ui {

// The windows speak the captions of their forms, Traditional Chinese, unless English is asked
// for; these are the two language codes.
inline const QString kChinese = QStringLiteral("zh_TW");
inline const QString kEnglish = QStringLiteral("en");

// "en", "en_US", "EN-gb" and the like give kEnglish; anything else gives kChinese.
QString normalizedLanguage(const QString& requested);

// The language of this run: --lang CODE (or --lang=CODE) on the command line, else $MIEN_LANG,
// else the saved preference, else Chinese. The system locale plays no part.
QString chosenLanguage(const QStringList& arguments, const QString& savedPreference);

// Where the compiled translations live: share/mien/translations beside the binary's folder, in
// the build tree as in an installed tree.
QString translationsFolder();

// Loads the translation of `language` into the application; null when its file is missing.
// Either way `language` becomes the language in use.
QTranslator* installTranslation(QCoreApplication& app, const QString& language);

// The language the windows speak in this run: kChinese until a translation is installed.
QString languageInUse();
void setLanguageInUse(const QString& language);

}  // namespace mien::ui
