#pragma once
// Which text fields hold typing that the operator has not confirmed, so that a monitoring sample
// does not overwrite it. Typing is unconfirmed from the first typed character until Enter, or
// until the field has lost the focus holding the text the display last gave it. A field whose
// text is already what the display would show holds nothing.

#include <QHash>
#include <QObject>
#include <QString>

class QLineEdit;

namespace bldcfg {

class UnconfirmedTyping {
public:
    // Counts the operator's typing in `field` from now on: an entry field, or a list's edit field.
    void Watch(QLineEdit* field);
    // Enter in the field.
    void Confirm(QLineEdit* field);
    // True when the display must leave the field as it is instead of showing `text`.
    bool Holds(const QLineEdit* field, const QString& text) const;
    // The display has set the field (or found it showing what it would set).
    void Shown(const QLineEdit* field);

private:
    struct Field {
        QString shown;  // what the display last gave it
        bool typed = false;
    };
    QHash<const QLineEdit*, Field> fields_;
    QObject connections_;  // ends the watch when this goes, whichever of it and the fields goes first
};

}  // namespace bldcfg
