#pragma once
// The small modal dialog of a driver search: the rate and address being tried, how far the scan
// has come, the drivers found so far, "使用" for the one selected, and "停止". A driver found can
// be taken at once, with "使用" or a double click, while the scan goes on. It closes itself when
// the scan ends; closing it stops the scan.

#include <QDialog>
#include <QString>

#include "ops/search/DriverSearch.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace bldcfg {

// "波特率 4800, 终端号 37, 型号码 0x0400 (Zorvel_A)": a driver as the search shows it.
QString FoundDriverText(const FoundDriver& driver);

class DriverScanDialog : public QDialog {
    Q_OBJECT

public:
    DriverScanDialog(DriverSearch& search, QWidget* parent);
    ~DriverScanDialog() override;

    void reject() override;  // Escape and the close button stop the scan

    QLabel* probeLabel;
    QProgressBar* progressBar;
    QListWidget* foundList;
    QPushButton* useButton;
    QPushButton* stopButton;

private:
    DriverSearch& search_;
};

}  // namespace bldcfg
