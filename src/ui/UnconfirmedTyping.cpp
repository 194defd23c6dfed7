/*
 * Keeps one entry per watched field, holding the text last shown and whether the operator has
 * typed since; textEdited raises the flag, while Confirm and Shown lower it.
 */
#include "ui/UnconfirmedTyping.h"

#include <QLineEdit>

namespace bldcfg {

void UnconfirmedTyping::Watch(QLineEdit* field) {
    fields_.insert(field, Field{field->text(), false});
    // textEdited fires only for the operator's edits and not for setText, so the display's own
    // writes never raise the flag.
    QObject::connect(field, &QLineEdit::textEdited, &connections_, [this, field] { fields_[field].typed = true; });
    QObject::connect(field, &QObject::destroyed, &connections_, [this, field] { fields_.remove(field); });
}

void UnconfirmedTyping::Confirm(QLineEdit* field) {
    if (const auto found = fields_.find(field); found != fields_.end()) found->typed = false;
}

// A list's edit field has the list as its focus proxy: hasFocus() answers for the list.
bool UnconfirmedTyping::Holds(const QLineEdit* field, const QString& text) const {
    const auto found = fields_.constFind(field);
    // Typing that already matches the text to show is let through.
    if (found == fields_.constEnd() || !found->typed || field->text() == text) return false;
    return field->hasFocus() || field->text() != found->shown;
}

void UnconfirmedTyping::Shown(const QLineEdit* field) {
    if (const auto found = fields_.find(field); found != fields_.end()) *found = Field{field->text(), false};
}

}  // namespace bldcfg
