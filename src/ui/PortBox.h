#pragma once
// The port list: the serial ports found, scanned again each time the operator opens
// the drop-down, and any port name or device path the operator types.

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

    void showPopup() override;

private:
    PortScan scan_;
};

}  // namespace bldcfg
