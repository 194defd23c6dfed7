#pragma once
// The application object with the default error handler: an exception that escapes an event
// handler is shown in a message box with its message, and the program goes on. It also gives
// every window the program's icon and puts Qt's own texts into Chinese.

#include <QApplication>

#include <exception>
#include <type_traits>
#include <utility>

namespace bldcfg {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own texts (standard buttons, file dialogs, the fields' context menu) in Simplified
// Chinese from qtbase_zh_CN in `folder`; false, and those texts stay English, without it.
bool InstallQtTranslation(QCoreApplication& application, const QString& folder);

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
