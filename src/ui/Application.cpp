#include "ui/Application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/MessageBox.h"
#include "ui/PortErrorText.h"

namespace bldcfg {
namespace {

// The window's fonts come from Windows; elsewhere the installed CJK font stands in for them.
void InstallFontSubstitutes() {
    const QStringList cjk = {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), QStringList{QStringLiteral("Microsoft Sans Serif")} + cjk);
}

// The translators of the language installed, so that installing another one can remove them.
const QString LanguageTranslator = QStringLiteral("bldcfgLanguage");

bool InstallTranslator(QCoreApplication& application, const QString& file, const QString& folder) {
    auto* translator = new QTranslator(&application);
    translator->setObjectName(LanguageTranslator);
    if (translator->load(file, folder) && QCoreApplication::installTranslator(translator)) return true;
    delete translator;
    return false;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("bldcfg"));
    setDesktopFileName(QStringLiteral("bldcfg"));  // a Wayland shell finds the menu entry and its icon by it
    setWindowIcon(QIcon(QStringLiteral(":/icons/bldcfg.svg")));
    InstallFontSubstitutes();
    InstallLanguage(*this, Language::Chinese);
}

void InstallLanguage(QCoreApplication& application, Language language) {
    const auto installed = application.findChildren<QTranslator*>(LanguageTranslator, Qt::FindDirectChildrenOnly);
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    if (language == Language::English)
        InstallTranslator(application, QStringLiteral("bldcfg_en"), QStringLiteral(":/i18n"));
    // Qt's own dialogs take dates, sizes and file types from the default locale, not from the
    // translation: the file dialog writes "64 字节" and Chinese dates only under a Chinese locale.
    QLocale::setDefault(language == Language::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                      : QLocale(QLocale::Chinese, QLocale::China));
    InstallQtTranslation(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath), language);
}

bool InstallQtTranslation(QCoreApplication& application, const QString& folder, Language language) {
    const QString file = language == Language::English ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_zh_CN");
    return InstallTranslator(application, file, folder);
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
    } catch (const SerialPortError& e) {
        message = PortErrorText(e);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    ShowMessageBox(QApplication::activeWindow(), QMessageBox::Critical, message);
}

}  // namespace bldcfg
