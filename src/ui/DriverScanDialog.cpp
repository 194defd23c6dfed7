/*
 * Shows a driver search while it runs. The search's callbacks fill the probe label, the progress
 * bar and the list. Each list row is the index that Pick receives. The scan's end accepts the
 * dialog. The destructor clears the callbacks, because they capture this dialog while the search
 * object lives on.
 */
#include "ui/DriverScanDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "params/ModelTable.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

QString StepText(unsigned baud, unsigned address) {
    return DriverScanDialog::tr("波特率 %1, 终端号 %2").arg(baud).arg(address);
}

}  // namespace

QString FoundDriverText(const FoundDriver& driver) {
    // The model code goes through the parameter table's own formatting of ModelCode, so it reads
    // as that parameter is shown elsewhere.
    const std::string modelCode = ValueText(Parameter(ParameterId::ModelCode), driver.modelCode);
    return DriverScanDialog::tr("波特率 %1, 终端号 %2, 型号码 %3 (%4)")
        .arg(driver.baud)
        .arg(unsigned{driver.address})
        .arg(QString::fromStdString(modelCode), QString::fromStdString(EditionName(driver.modelCode)));
}

DriverScanDialog::DriverScanDialog(DriverSearch& search, QWidget* parent) : QDialog(parent), search_(search) {
    setObjectName(QStringLiteral("driverScanDialog"));
    setWindowTitle(tr("搜索驱动器"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    probeLabel = new QLabel(tr("正在尝试:"), this);
    progressBar = new QProgressBar(this);
    // A range of 0 to 1 at value 0 shows an empty bar until the first probe sets the real total.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    foundList = new QListWidget(this);
    useButton = new QPushButton(tr("使用"), this);
    // The button stays off until a row is current, through currentRowChanged below.
    useButton->setEnabled(false);
    stopButton = new QPushButton(tr("停止"), this);
    layout->addWidget(probeLabel);
    layout->addWidget(progressBar);
    layout->addWidget(new QLabel(tr("已找到的驱动器:"), this));
    layout->addWidget(foundList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(useButton);
    buttons->addWidget(stopButton);
    layout->addLayout(buttons);
    resize(440, 240);

    connect(stopButton, &QPushButton::clicked, this, [this] { search_.scan.Stop(); });
    const auto useSelected = [this] {
        // The row is passed to Pick as it is, so rows must stay in the order onFound added them. A
        // row of -1 (nothing selected) picks nothing.
        if (foundList->currentRow() >= 0) search_.Pick(static_cast<std::size_t>(foundList->currentRow()));
    };
    connect(useButton, &QPushButton::clicked, this, useSelected);
    connect(foundList, &QListWidget::itemActivated, this, useSelected);
    connect(foundList, &QListWidget::currentRowChanged, this, [this](int row) { useButton->setEnabled(row >= 0); });
    // Each probe resets the range to the step count, so the bar shows index out of total.
    search_.scan.onProbe = [this](const ScanStep& step, std::size_t index, std::size_t total) {
        probeLabel->setText(tr("正在尝试: %1").arg(StepText(step.baud, step.address)));
        progressBar->setRange(0, static_cast<int>(total));
        progressBar->setValue(static_cast<int>(index));
    };
    search_.onFound = [this](const FoundDriver& driver) { foundList->addItem(FoundDriverText(driver)); };
    // Accepting ends exec in the caller, which then concludes the search.
    search_.onScanEnded = [this] { accept(); };
}

DriverScanDialog::~DriverScanDialog() {
    // The search outlives this dialog; without this, a later probe or find would call into a
    // destroyed widget.
    search_.scan.onProbe = nullptr;
    search_.onFound = nullptr;
    search_.onScanEnded = nullptr;
}

void DriverScanDialog::reject() {
    // While the scan runs, Escape or close only stops it; onScanEnded then accepts, so the dialog
    // closes as accepted.
    if (search_.Running())
        search_.scan.Stop();  // its end closes the dialog
    else
        QDialog::reject();
}

}  // namespace bldcfg
