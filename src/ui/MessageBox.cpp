/*
 * Shows modal message boxes and button questions titled after the parent's window, or hands each
 * call to a replacement function once one is set; an empty replacement brings back the real box.
 * Each replacement is a function-local static that its caller and its setter share.
 */
#include "ui/MessageBox.h"

#include <QGuiApplication>
#include <QPushButton>

#include <utility>
#include <vector>

namespace bldcfg {
namespace {

// There is one static per std::function type, empty until first set, so MessageBoxFunction and
// QuestionFunction each keep their own replacement.
template <class Function>
Function& Replacement() {
    static Function function;
    return function;
}

}  // namespace

QString MessageBoxTitle(const QWidget* parent) {
    const QString title = parent ? parent->window()->windowTitle() : QString();
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    if (const auto replacement = Replacement<MessageBoxFunction>()) {
        replacement(parent, icon, text);
        return;
    }
    QMessageBox box(icon, MessageBoxTitle(parent), text, QMessageBox::Ok, parent);
    box.exec();
}

int AskQuestion(QWidget* parent, const QString& text, const QStringList& buttons) {
    if (const auto replacement = Replacement<QuestionFunction>()) return replacement(parent, text, buttons);
    QMessageBox box(QMessageBox::Question, MessageBoxTitle(parent), text, QMessageBox::NoButton,
                    parent);
    std::vector<QPushButton*> added;
    for (const QString& button : buttons) added.push_back(box.addButton(button, QMessageBox::ActionRole));
    // With no buttons, none can be the default and nothing matches in the loop below, so the
    // answer is -1.
    if (!added.empty()) {
        box.setDefaultButton(added.front());
        box.setEscapeButton(added.back());
    }
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return static_cast<int>(i);
    return -1;
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    // std::exchange stores the new function and returns the old one, so a test can put it back
    // afterwards.
    return std::exchange(Replacement<MessageBoxFunction>(), std::move(function));
}

QuestionFunction SetQuestionFunction(QuestionFunction function) {
    return std::exchange(Replacement<QuestionFunction>(), std::move(function));
}

}  // namespace bldcfg
