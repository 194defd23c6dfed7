// The English translation file: every text of the window and of the core has its finished
// English, with the same arguments, and the file holds exactly the texts of the sources.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "UiTestSupport.h"

namespace bldcfg {
namespace {

// One message element of a Qt translation file, with the name of the context it appears under.
struct Message {
    QString context;
    QString source;
    QStringList translations;  // one, or a numerus text's forms
    QString type;              // "unfinished", "vanished", "obsolete"; empty when finished
};

// Descends into TS, reads each context's name and messages, and skips every other element. An
// unopenable file or an XML error gives an empty vector, which the size check in the first test
// rejects.
std::vector<Message> ReadMessages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"TS") continue;
        if (xml.name() != u"context") {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == u"name") {
                // The context name is kept and given to every message read after it within the
                // same context.
                context = xml.readElementText();
            } else if (xml.name() == u"message") {
                Message message{context, {}, {}, {}};
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"source") {
                        message.source = xml.readElementText();
                    } else if (xml.name() == u"translation") {
                        // A finished translation has no type attribute, so an empty type means
                        // finished.
                        message.type = xml.attributes().value(QStringLiteral("type")).toString();
                        QString text;
                        // Plain text is gathered by hand because the translation may hold
                        // numerusform children. Each numerusform's readElementText consumes that
                        // element through its end tag, so this loop stops only at the
                        // translation's own end.
                        while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::EndElement &&
                                                 xml.name() == u"translation")) {
                            if (xml.isCharacters()) text += xml.text();
                            if (xml.isStartElement() && xml.name() == u"numerusform")
                                message.translations << xml.readElementText();
                        }
                        // Without numerus forms the gathered text is the single translation, even
                        // when empty, so an empty translation is still checked.
                        if (message.translations.isEmpty()) message.translations << text;
                    } else {
                        xml.skipCurrentElement();
                    }
                }
                messages.push_back(message);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // A parse error anywhere discards everything read, rather than returning part of the file.
    return xml.hasError() ? std::vector<Message>{} : messages;
}

// The arguments a text takes: %1 to %99, and %n of a numerus text.
QStringList Arguments(const QString& text) {
    // Sorting and removing duplicates compare argument sets, not order. For example, "%2 of %1,
    // %1" gives {"%1", "%2"}, the same as "%1 %2".
    static const QRegularExpression argument(QStringLiteral("%(\\d{1,2}|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : argument.globalMatch(text)) found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

bool HasChinese(const QString& text) {
    // Any Han character in a translation means Chinese text was left untranslated.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Context and source form the key for comparing files. Two messages with the same key count once
// in a set.
QString Describe(const Message& message) { return message.context + QStringLiteral(": ") + message.source; }

QSet<QString> Texts(const std::vector<Message>& messages) {
    QSet<QString> texts;
    for (const Message& message : messages) texts << Describe(message);
    return texts;
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void EveryTextHasItsFinishedEnglish() {
        const std::vector<Message> messages = ReadMessages(QStringLiteral(BLDCFG_TS_FILE));
        QVERIFY2(messages.size() > 100, "the file reads as a translation file");
        for (const Message& message : messages) {
            const QByteArray text = Describe(message).toUtf8();
            QVERIFY2(message.type.isEmpty(), text + " is " + message.type.toUtf8());
            for (const QString& translation : message.translations) {
                QVERIFY2(!translation.trimmed().isEmpty(), text);
                QVERIFY2(!HasChinese(translation), text + " -> " + translation.toUtf8());
                // A lost %1 would drop a number from the window; a new one would show "%2".
                QVERIFY2(Arguments(translation) == Arguments(message.source), text + " -> " + translation.toUtf8());
            }
        }
    }

    // lupdate, run on a copy with the options of update_translations, finds the same texts and
    // nothing new: a text added to the sources without its translation fails here.
    void FileHoldsExactlyTheTextsOfTheSources() {
        // lupdate runs on a copy so the checked-in file stays unchanged.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("bldcfg_en.ts"));
        QVERIFY(QFile::copy(QStringLiteral(BLDCFG_TS_FILE), copy));
        QProcess lupdate;
        // The options arrive as one space-separated string. The sources come from a list file
        // passed with the @ prefix.
        QStringList arguments = QStringLiteral(BLDCFG_LUPDATE_OPTIONS).split(QLatin1Char(' '));
        arguments << QStringLiteral("@" BLDCFG_TRANSLATED_SOURCES) << QStringLiteral("-ts") << copy;
        lupdate.start(QStringLiteral(BLDCFG_LUPDATE), arguments);
        QVERIFY(lupdate.waitForFinished(60000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError());

        const std::vector<Message> original = ReadMessages(QStringLiteral(BLDCFG_TS_FILE));
        const std::vector<Message> updated = ReadMessages(copy);
        const QSet<QString> originalTexts = Texts(original), updatedTexts = Texts(updated);
        // Texts lupdate found in the sources that the file lacks, then texts in the file that the
        // sources no longer contain.
        for (const QString& text : updatedTexts - originalTexts)
            QVERIFY2(false, qPrintable(QStringLiteral("not in the file: ") + text));
        for (const QString& text : originalTexts - updatedTexts)
            QVERIFY2(false, qPrintable(QStringLiteral("no longer in the sources: ") + text));
        // The sets hide duplicate keys, so the message counts must also match.
        QCOMPARE(updated.size(), original.size());
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::TranslationsTest)
#include "TranslationsTest.moc"
