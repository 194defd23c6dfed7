#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "settings/SettingsFile.h"
#include "ui/Application.h"
#include "ui/FirstPaint.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/SimulatedDriver.h"

namespace {

// --help, --version and a wrong --lang are answered on the terminal before the window's
// application object exists, so that they work where no display can be opened. Qt's own options
// (-platform, -style) are unknown to the parser until that object has taken them out, and do not
// count.
bool AsksForHelpOrVersion(const QCommandLineParser& parser) {
    const QStringList textOptions = {QStringLiteral("help"), QStringLiteral("help-all"), QStringLiteral("version")};
    return std::any_of(textOptions.begin(), textOptions.end(),
                       [&parser](const QString& option) { return parser.isSet(option); });
}

// The language asked for with --lang is kept in the settings file for the next starts; without
// the option the one kept there counts. A file that cannot be written leaves this run's choice.
bldcfg::Language ChooseLanguage(const std::optional<bldcfg::Language>& asked, const QString& settingsPath) {
    if (!asked) return bldcfg::LoadLanguage(settingsPath);
    const bldcfg::FileResult saved = bldcfg::SaveLanguage(settingsPath, *asked);
    if (!saved.ok)
        std::fprintf(stderr, "bldcfg: the language is not kept in %s: %s\n", qUtf8Printable(settingsPath),
                     saved.problem == bldcfg::FileProblem::Unreadable ? "the existing file cannot be read"
                                                                       : saved.reason.c_str());
    return *asked;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(BLDCFG_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configures and watches a brushless DC motor driver."));
    // "-platform" is one of Qt's options, not -p -l -a -t -f -o -r -m.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual driver and offer its port."));
    parser.addOption(simulate);
    const QCommandLineOption lang(QStringLiteral("lang"),
                                  QStringLiteral("The window's language, en or zh, kept for the next starts."),
                                  QStringLiteral("en|zh"));
    parser.addOption(lang);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);
    if (AsksForHelpOrVersion(parser)) {
        QCoreApplication terminalOnly(argc, argv);
        parser.process(terminalOnly);  // prints the text and ends the program
    }
    std::optional<bldcfg::Language> asked;
    if (parser.isSet(lang)) {
        asked = bldcfg::LanguageOfCode(parser.value(lang).toStdString());
        if (!asked) {
            std::fprintf(stderr, "bldcfg: unknown language '%s', use --lang en or --lang zh\n",
                         qUtf8Printable(parser.value(lang)));
            return 1;
        }
    }

    bldcfg::Application app(argc, argv);
    parser.process(app);
    const QString settingsPath = bldcfg::SettingsFilePath();
    bldcfg::InstallLanguage(app, ChooseLanguage(asked, settingsPath));

    std::unique_ptr<bldcfg::VirtualDriver> driver;
    if (parser.isSet(simulate)) {
        try {
            // Its settings in the user's configuration folder.
            driver = bldcfg::StartVirtualDriver(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        } catch (const std::exception& error) {
            bldcfg::ShowMessageBox(nullptr, QMessageBox::Critical,
                                   QCoreApplication::translate("main", "虚拟驱动器无法启动: %1")
                                       .arg(QString::fromStdString(error.what())));
            return 1;
        }
    }

    bldcfg::MainWindow window(settingsPath);
    if (driver) bldcfg::OfferVirtualDriver(window, *driver);
    bldcfg::ReportFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
