#include "ui/EntryKeys.h"

#include <QKeyEvent>

#include "ops/EntryValues.h"

namespace bldcfg {

char16_t KeyCharacter(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return EnterKey;
    case Qt::Key_Backspace:
        return BackspaceKey;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        return key.text().isEmpty() ? 0 : key.text().at(0).unicode();
    }
}

}  // namespace bldcfg
