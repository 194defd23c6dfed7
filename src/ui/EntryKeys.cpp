#include "ui/EntryKeys.h"

#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "ops/entry/EntryValues.h"

namespace bldcfg {
namespace {

// True when QLineEdit would insert the key's text: it starts with a character other than a
// control character (Delete and the Ctrl+letter keys carry one), and the key is no Ctrl or
// Ctrl+Shift shortcut. Ctrl+Alt is AltGr on Windows, and Alt alone types on X11, so both type.
bool TypesCharacter(const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control) return false;
    if (text.at(0).category() == QChar::Other_Format) return true;  // typed with Ctrl+Shift on Windows
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    return modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier);
}

// QLineEdit answers the input method's question whether it takes composed text with yes,
// whatever its WA_InputMethodEnabled says; this filter answers no and drops composed text.
class InputMethodRefusal : public QObject {
public:
    explicit InputMethodRefusal(QLineEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) return true;
        if (event->type() != QEvent::InputMethodQuery) return false;
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        const auto queries = static_cast<unsigned>(query->queries().toInt());
        for (unsigned bit = 0; bit < 32; ++bit) {
            if ((queries & (1u << bit)) == 0) continue;
            const auto asked = static_cast<Qt::InputMethodQuery>(1u << bit);
            query->setValue(asked, asked == Qt::ImEnabled ? QVariant(false) : edit_->inputMethodQuery(asked));
        }
        query->accept();
        return true;
    }

private:
    QLineEdit* edit_;
};

}  // namespace

char16_t KeyCharacter(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return EnterKey;
    case Qt::Key_Backspace:
        return BackspaceKey;
    default:
        return TypesCharacter(key) ? key.text().at(0).unicode() : 0;
    }
}

void MakeEntryField(QLineEdit* edit, QObject* keyFilter) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(new InputMethodRefusal(edit));
    edit->installEventFilter(keyFilter);
}

}  // namespace bldcfg
