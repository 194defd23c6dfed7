#pragma once
// Every message box of the program goes through one replaceable function, so that a test on the
// offscreen platform can capture the boxes instead of blocking in their event loops.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace bldcfg {

using MessageBoxFunction = std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& text)>;

// Shows a modal box with an OK button, titled with the program's name.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);

// Replaces what ShowMessageBox does and returns the function it replaced; an empty function
// brings back the modal box.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);

}  // namespace bldcfg
