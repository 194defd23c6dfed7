#pragma once
// What the entry fields of the main window and of the input-mode dialogs share: the character
// their key filter sees for a key press, and the making of such a field.

class QKeyEvent;
class QLineEdit;
class QObject;

namespace bldcfg {

// Enter gives 13 and Backspace 8, as the typed character would; a key that types a character
// into the field gives that character. 0 for a key that types nothing (Delete, arrows,
// Home/End, Tab) and for a Ctrl shortcut (select all, cut, copy, paste, undo, redo): the filters
// let those through to the field.
char16_t KeyCharacter(const QKeyEvent& key);

// Makes `edit` an entry field: its key presses go to `keyFilter` first, and input methods are
// off, since text they commit would bypass the key filter.
void MakeEntryField(QLineEdit* edit, QObject* keyFilter);

}  // namespace bldcfg
