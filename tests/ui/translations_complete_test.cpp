// Every caption and message of the windows has its translation in both languages: a text added
// to the code without one in either .ts file fails here, before the windows show it untranslated.
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Untranslated {
    QStringList sources;
    int messages = 0;
};

// The sources whose translation is missing, empty or marked unfinished.
Untranslated untranslatedIn(const QString& fileName) {
    QFile file(fileName);
    Untranslated found;
    if (!file.open(QIODevice::ReadOnly)) {
        found.sources << QStringLiteral("(cannot read ") + fileName + QStringLiteral(")");
        return found;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            ++found.messages;
            source.clear();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete")) continue;
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (type == QLatin1String("unfinished") || text.trimmed().isEmpty())
                found.sources << context + QStringLiteral(": ") + source;
        }
    }
    if (xml.hasError()) found.sources << QStringLiteral("(not XML: ") + xml.errorString() + QStringLiteral(")");
    return found;
}

TEST(Translations, EveryMessageAndCaptionIsTranslatedInBothLanguages) {
    for (const char* language : {"zh_TW", "en"}) {
        SCOPED_TRACE(language);
        const Untranslated found =
            untranslatedIn(QStringLiteral(MIEN_SOURCE_ROOT "/translations/mien_") + QLatin1String(language) +
                           QStringLiteral(".ts"));
        EXPECT_GT(found.messages, 0);
        EXPECT_TRUE(found.sources.isEmpty()) << found.sources.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
