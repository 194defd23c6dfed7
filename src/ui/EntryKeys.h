#pragma once
// The character an entry field's key filter sees for a key press.

class QKeyEvent;

namespace bldcfg {

// Enter gives 13 and Backspace 8, as the typed character would; 0 for a key that types nothing
// (arrows, Delete, Tab), which the filters let through to the field.
char16_t KeyCharacter(const QKeyEvent& key);

}  // namespace bldcfg
