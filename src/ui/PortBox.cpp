#include "ui/PortBox.h"

#include <utility>

namespace bldcfg {

PortBox::PortBox(PortScan scan, QWidget* parent) : DropDownList(parent), scan_(std::move(scan)) {}

void PortBox::Rescan() {
    const QString shown = currentText();
    clear();
    addItems(scan_());
    const int match = findText(shown, Qt::MatchExactly);
    if (match >= 0)
        setCurrentIndex(match);
    else
        ShowUnselectedText(shown);
}

void PortBox::showPopup() {
    Rescan();
    DropDownList::showPopup();
}

}  // namespace bldcfg
