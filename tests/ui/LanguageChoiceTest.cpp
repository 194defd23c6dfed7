// The language list of the help page: it shows the language kept in "isp.ini", and a choice is
// kept at once and applies from the next start, which the operator is told in the language of
// this run.

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "ui/MainWindow.h"

namespace bldcfg {
namespace {

using testing::Find;
using testing::ReadAll;
using testing::WriteAll;

// The operator steps through the closed list with the arrow keys, as with the mouse: `activated`.
void Choose(QComboBox* list, Qt::Key key) {
    list->setFocus();
    QTest::keyClick(list, key);
}

}  // namespace

class LanguageChoiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path() const { return dir.filePath("isp.ini"); }
    std::unique_ptr<MainWindow> MakeWindow() const {
        auto window = std::make_unique<MainWindow>(Path(), [] { return QStringList(); });
        Find<QTabWidget>(window.get(), "pages")->setCurrentWidget(Find<QWidget>(window.get(), "helpPage"));
        window->show();
        return window;
    }

private slots:
    void init() { QFile::remove(Path()); }
    void cleanup() { InstallLanguage(*qApp, Language::Chinese); }

    void ListShowsTheLanguageKept() {
        struct Case {
            QByteArray file;
            QString shown;
        };
        const Case cases[] = {{"", "中文"},
                              {"[通信参数]\nbps=3\n", "中文"},
                              {"[Language]\nlanguage=en\n", "English"},
                              {"[Language]\nlanguage=fr\n", "中文"}};
        for (const Case& c : cases) {
            WriteAll(Path(), c.file);
            auto window = MakeWindow();
            const auto* languages = Find<QComboBox>(window.get(), "languageList");
            QCOMPARE(languages->currentText(), c.shown);
            QCOMPARE(languages->count(), 2);
        }
    }

    // The window stays in its language; the file keeps the choice beside its other lines.
    void ChoiceIsKeptAtOnceForTheNextStart() {
        WriteAll(Path(), "; bench 3\n[通信参数]\nbps=3\n");
        testing::MessageCapture messages;
        auto window = MakeWindow();

        auto* languages = Find<QComboBox>(window.get(), "languageList");
        Choose(languages, Qt::Key_Down);
        QCOMPARE(languages->currentText(), QStringLiteral("English"));
        QCOMPARE(ReadAll(Path()), QByteArray("; bench 3\n[通信参数]\nbps=3\n[Language]\nlanguage=en\n"));
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].icon, QMessageBox::Information);
        QCOMPARE(messages.shown[0].text, QStringLiteral("新的语言将在下次启动程序时生效。"));
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), QStringLiteral("打开串口"));

        Choose(languages, Qt::Key_Up);
        QCOMPARE(ReadAll(Path()), QByteArray("; bench 3\n[通信参数]\nbps=3\n[Language]\nlanguage=zh\n"));
        QCOMPARE(messages.shown.size(), std::size_t{2});

        // Choosing the language already kept changes nothing and says nothing.
        emit languages->activated(languages->currentIndex());  // the item shown picked again
        QCOMPARE(messages.shown.size(), std::size_t{2});

        // Closing the window saves the connection and leaves the choice.
        window->close();
        QVERIFY(ReadAll(Path()).endsWith("[Language]\nlanguage=zh\n[终端地址]\nrtuno=1\n"));
    }

    void EnglishWindowSaysItInEnglish() {
        InstallLanguage(*qApp, Language::English);
        WriteAll(Path(), "[Language]\nlanguage=en\n");
        testing::MessageCapture messages;
        auto window = MakeWindow();
        auto* languages = Find<QComboBox>(window.get(), "languageList");
        Choose(languages, Qt::Key_Up);
        QCOMPARE(languages->currentText(), QStringLiteral("中文"));
        QCOMPARE(ReadAll(Path()), QByteArray("[Language]\nlanguage=zh\n"));
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].text,
                 QStringLiteral("The new language applies from the next start of the program."));
    }

    void FailedSaveIsReportedAsForTheConnection() {
        testing::MessageCapture messages;
        auto window =
            std::make_unique<MainWindow>(dir.filePath("missing-folder/isp.ini"), [] { return QStringList(); });
        window->show();
        Choose(Find<QComboBox>(window.get(), "languageList"), Qt::Key_Down);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
        QVERIFY(messages.shown[0].text.contains("missing-folder/isp.ini"));
    }

    // Installing a language replaces the one before: back in Chinese, Qt's own texts are
    // Chinese again and the window's are its sources.
    void InstallingALanguageReplacesTheOneBefore() {
        InstallLanguage(*qApp, Language::English);
        QCOMPARE(MainWindow::tr("打开串口"), QStringLiteral("Open port"));
        InstallLanguage(*qApp, Language::Chinese);
        QCOMPARE(MainWindow::tr("打开串口"), QStringLiteral("打开串口"));
        QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::LanguageChoiceTest)
#include "LanguageChoiceTest.moc"
