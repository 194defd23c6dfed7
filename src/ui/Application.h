#pragma once
// The application object with the default error handler: an exception that escapes an event
// handler is shown in a message box with its message, and the program goes on. It also gives
// every window the program's icon and installs the window's language, Chinese unless changed.

#include <QApplication>

#include <exception>
#include <type_traits>
#include <utility>

#include "settings/Language.h"

namespace bldcfg {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The window's texts and Qt's own in `language`, in place of the language installed before.
// Chinese is the source language of the window's texts and needs only Qt's qtbase_zh_CN;
// English takes the embedded :/i18n/bldcfg_en.qm and qtbase_en where Qt has it.
void InstallLanguage(QCoreApplication& application, Language language);

// Qt's own texts (standard buttons, file dialogs, the fields' context menu) from qtbase_zh_CN
// (or qtbase_en) in `folder`; false, and those texts stay Qt's English, without it.
bool InstallQtTranslation(QCoreApplication& application, const QString& folder,
                          Language language = Language::Chinese);

// Shows the message of an exception caught at the edge of an event handler.
void ReportException(const std::exception_ptr& error);

// Wraps a handler so that an exception it throws is reported right there, before it could
// unwind through Qt's own frames: connect(button, &QPushButton::clicked, Guarded([this] {...})).
// The handler takes the signal's arguments, or none.
template <class Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            ReportException(std::current_exception());
        }
    };
}

}  // namespace bldcfg
