#include "ui/MessageBox.h"

#include <QGuiApplication>

#include <utility>

namespace bldcfg {
namespace {

MessageBoxFunction& Replacement() {
    static MessageBoxFunction function;
    return function;
}

}  // namespace

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    if (const MessageBoxFunction replacement = Replacement()) {
        replacement(parent, icon, text);
        return;
    }
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    return std::exchange(Replacement(), std::move(function));
}

}  // namespace bldcfg
