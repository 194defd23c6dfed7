#pragma once
// A drop-down list whose text the operator may also type. Typed text never becomes an item, and
// the selection follows the text: it is the item with exactly that text, or none. The operator
// picking an item is the signal `activated`; setting a selection from code emits no `activated`.

#include <QComboBox>

namespace bldcfg {

class DropDownList : public QComboBox {
public:
    explicit DropDownList(QWidget* parent = nullptr);

    // Selects nothing and shows `text`, which need not be an item.
    void ShowUnselectedText(const QString& text);

private:
    void FollowTypedText(const QString& text);
};

}  // namespace bldcfg
