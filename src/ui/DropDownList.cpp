/*
 * An editable combo box whose selection tracks the typed text. Each edit selects the item with
 * exactly that text, or nothing. Typed text is never inserted as an item.
 */
#include "ui/DropDownList.h"

#include <QLineEdit>

namespace bldcfg {

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { FollowTypedText(text); });
}

void DropDownList::ShowUnselectedText(const QString& text) {
    // Clears the index first: setting it afterwards would replace the text with an item's.
    setCurrentIndex(-1);
    setEditText(text);
}

void DropDownList::FollowTypedText(const QString& text) {
    const int match = findText(text, Qt::MatchExactly);
    // The match is unchanged, so the selection already fits and the cursor is left alone.
    if (match == currentIndex()) return;
    // Saved because changing the index rewrites the edit text and moves the cursor.
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(match);
    if (match < 0) {
        // Dropping the selection clears the edit field; put the typed text back.
        setEditText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

}  // namespace bldcfg
