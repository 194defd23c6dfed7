#include "ui/Application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

// The window's fonts come from Windows; elsewhere the installed CJK font stands in for them.
void InstallFontSubstitutes() {
    const QStringList cjk = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), QStringList{QStringLiteral("Microsoft Sans Serif")} + cjk);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("bldcfg"));
    setDesktopFileName(QStringLiteral("bldcfg"));  // a Wayland shell finds the menu entry and its icon by it
    setWindowIcon(QIcon(QStringLiteral(":/icons/bldcfg.svg")));
    InstallFontSubstitutes();
    InstallQtTranslation(*this, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallQtTranslation(QCoreApplication& application, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

void ReportException(const std::exception_ptr& error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    ShowMessageBox(QApplication::activeWindow(), QMessageBox::Critical, message);
}

}  // namespace bldcfg
