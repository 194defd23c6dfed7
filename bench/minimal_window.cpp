// The reference of the start-up measurement: the smallest Qt Widgets program, one empty window of
// the main window's size, reporting its first paint the way the program does. With --text the
// window also shows one line of Chinese text, which brings in the font system as the program's
// captions do.

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "ui/FirstPaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(765, 504);
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* caption = new QLabel(QStringLiteral("参数设置"), &window);
        caption->move(10, 10);
    }
    bldcfg::ReportFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
