// What the application object gives every window: Qt's own texts in Chinese and the program's icon.

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "ui/MainWindow.h"

namespace bldcfg {

// Qt test class whose slots check what the application object sets up for every window.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void QtsOwnTextsAreChinese() {
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("通信超时"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // These captions come from Qt's own translation; an English "OK" or "Cancel" here would
        // mean it was not installed.
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

        QLineEdit edit(QStringLiteral("3000"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        // Drops the shortcut text after the tab, so only each action's label is compared.
        for (const QAction* action : menu->actions()) items << action->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(items.contains(QStringLiteral("全选")), qPrintable(items.join(QLatin1Char('|'))));
        QVERIFY2(items.contains(QStringLiteral("粘贴(&P)")), qPrintable(items.join(QLatin1Char('|'))));
    }

    // Without the translation file the program starts all the same, with Qt's texts in English.
    void MissingTranslationIsNoError() {
        QTemporaryDir empty;
        // Returns false when the folder holds no translation file, and does not raise an error.
        QVERIFY(!InstallQtTranslation(*qApp, empty.path()));
    }

    void EveryWindowCarriesTheProgramsIcon() {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        const QImage small = icon.pixmap(16).toImage();
        QCOMPARE(small.size(), QSize(16, 16));
        int drawn = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) drawn += qAlpha(small.pixel(x, y)) > 0;
        QVERIFY2(drawn > 16 * 16 / 2, "the icon is drawn at 16 pixels");

        QTemporaryDir dir;
        MainWindow window(dir.filePath("isp.ini"), [] { return QStringList(); });
        // An equal cache key means the window shows the very icon the application carries.
        QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
        QStringList dialogs;
        testing::OpenEachInputModeDialog(&window, [&](QWidget& dialog) {
            dialogs << dialog.objectName();
            QCOMPARE(dialog.windowIcon().cacheKey(), icon.cacheKey());
        });
        // The callback ran once for each input-mode dialog, and each one had to carry the same
        // icon.
        QCOMPARE(dialogs.size(), 5);
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ApplicationTest)
#include "ApplicationTest.moc"
