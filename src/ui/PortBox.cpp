#include "ui/PortBox.h"

#include <QLineEdit>

#include <utility>

namespace bldcfg {

PortBox::PortBox(PortScan scan, QWidget* parent) : DropDownList(parent), scan_(std::move(scan)) {
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
}

// The text and where its cursor stands stay as the operator sees them: a long path keeps showing
// its start.
void PortBox::Rescan() {
    const QString shown = currentText();
    const int cursor = lineEdit()->cursorPosition();
    clear();
    QStringList ports = scan_();
    for (const QString& port : offered_)
        if (!ports.contains(port)) ports << port;
    addItems(ports);
    for (int i = 0; i < count(); ++i) setItemData(i, itemText(i), Qt::ToolTipRole);
    const int match = findText(shown, Qt::MatchExactly);
    if (match >= 0)
        setCurrentIndex(match);
    else
        ShowUnselectedText(shown);
    lineEdit()->setCursorPosition(cursor);
}

void PortBox::OfferPort(const QString& name) {
    if (!offered_.contains(name)) offered_ << name;
    ShowUnselectedText(name);
    Rescan();
    lineEdit()->setCursorPosition(0);
}

void PortBox::showPopup() {
    Rescan();
    DropDownList::showPopup();
}

}  // namespace bldcfg
