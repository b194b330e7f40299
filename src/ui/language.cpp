/*
 * Decides which of two languages the windows speak, finds the matching compiled translation and
 * loads it into the application. Every language code from outside passes through one normalizer,
 * so the choice always ends as kEnglish or kChinese. The language in use is kept in one
 * function-local static, which installTranslation() sets before it tries to load anything.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace mien::ui {

namespace {

// The value of --lang in either spelling; empty when the option is not given.
QString languageOption(const QStringList& arguments) {
    const QString option = QStringLiteral("--lang");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A trailing --lang with no value after it matches neither spelling and counts as not
        // given.
        if (argument == option && i + 1 < arguments.size()) return arguments[i + 1];
        if (argument.startsWith(option + QLatin1Char('='))) return argument.mid(option.size() + 1);
    }
    return {};
}

}  // namespace

QString normalizedLanguage(const QString& requested) {
    const QString lower = requested.trimmed().toLower();
    const bool english = lower == kEnglish || lower.startsWith(QStringLiteral("en_")) ||
                         lower.startsWith(QStringLiteral("en-"));
    return english ? kEnglish : kChinese;
}

QString chosenLanguage(const QStringList& arguments, const QString& savedPreference) {
    // An empty value, as in "--lang=", falls through to the environment variable.
    if (const QString option = languageOption(arguments); !option.isEmpty()) return normalizedLanguage(option);
    if (const QString variable = qEnvironmentVariable("MIEN_LANG"); !variable.isEmpty())
        return normalizedLanguage(variable);
    return normalizedLanguage(savedPreference);
}

QString translationsFolder() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/mien/translations"));
}

namespace {

QString& currentLanguage() {
    static QString language = kChinese;
    return language;
}

}  // namespace

QString languageInUse() { return currentLanguage(); }

void setLanguageInUse(const QString& language) { currentLanguage() = normalizedLanguage(language); }

QTranslator* installTranslation(QCoreApplication& app, const QString& language) {
    setLanguageInUse(language);
    auto* translator = new QTranslator(&app);
    // The file name takes the code exactly as passed, so callers pass a normalized one: "en" loads
    // mien_en, "EN-gb" would look for mien_EN-gb.
    if (!translator->load(QStringLiteral("mien_") + language, translationsFolder())) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace mien::ui
