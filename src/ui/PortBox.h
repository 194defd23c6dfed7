#pragma once
// The port list: the serial ports found, scanned again each time the operator opens
// the drop-down, and any port name or device path the operator types. The box is narrow, so
// each item and the box itself show the whole name as a tooltip.

#include <QStringList>

#include <functional>

#include "ui/DropDownList.h"

namespace bldcfg {

using PortScan = std::function<QStringList()>;

class PortBox : public DropDownList {
public:
    explicit PortBox(PortScan scan, QWidget* parent = nullptr);

    // Replaces the items with a new scan and keeps the text shown: the port of that name stays
    // selected, a typed name stays typed.
    void Rescan();

    // A port that no scan reports, such as the virtual driver's pseudo-terminal: an item from now
    // on, after every rescan too, and selected now, showing the start of its path.
    void OfferPort(const QString& name);

    void showPopup() override;

private:
    PortScan scan_;
    QStringList offered_;
};

}  // namespace bldcfg
