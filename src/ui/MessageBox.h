#pragma once
// Every message box and question of the program goes through one replaceable function each, so
// that a test on the offscreen platform can capture and answer the boxes instead of blocking in
// their event loops.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace bldcfg {

using MessageBoxFunction = std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& text)>;
using QuestionFunction = std::function<int(QWidget* parent, const QString& text, const QStringList& buttons)>;

// The title of a box: the title of the parent's window, else the program's name.
QString MessageBoxTitle(const QWidget* parent);
// Shows a modal box with an OK button, titled with MessageBoxTitle.
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);
// Shows a modal question with the buttons in order, the last one also taking Escape; returns the
// index of the button chosen, or -1 when the box was closed without a choice.
int AskQuestion(QWidget* parent, const QString& text, const QStringList& buttons);

// Replace what ShowMessageBox and AskQuestion do and return the function replaced; an empty
// function brings back the modal box.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);
QuestionFunction SetQuestionFunction(QuestionFunction function);

}  // namespace bldcfg
