/*
 * Builds the step-test page and drives a StepTest through it. StartTest checks the port, rejects
 * equal speeds and asks for confirmation. It then calls testStarting, adds a grey live graph that
 * onSample fills, and starts the test with TestFinished as the completion callback. While the test
 * runs, a timer rescales and replots every ReplotInterval. TestFinished removes the live graph and
 * keeps a captured run through AddRun. It then sets the status and calls testEnded. Last, it
 * either runs a pending StopBefore continuation or warns about an abnormal end. runs_ and the rows
 * of runTable are kept in step, so row i shows runs_[i].
 */
#include "ui/StepResponsePage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "ops/tuning/StepRecording.h"
#include "params/Conversions.h"
#include "params/ParameterTable.h"
#include "ui/Application.h"
#include "ui/DocumentFile.h"
#include "ui/MessageBox.h"
#include "ui/TranslatedText.h"

namespace bldcfg {
namespace {

constexpr int DefaultTargetRpm = 1000;
constexpr double DefaultCaptureSeconds = 2;
constexpr double LongestCaptureSeconds = 60;
constexpr int ReplotInterval = 50;  // ms, while a test runs
// Passed to StepTest::Start as the first member of its second argument.
constexpr int WriteRepetitions = 3;

// One colour a run, in the order the runs come.
const QColor RunColours[StepResponsePage::MostRuns] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};

// The order must match Cells. Each text is translated in the constructor through tr, so the
// context given here must be the class's own.
const char* const Columns[] = {
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "速度比例"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "速度积分"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "加速时间 s"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "减速时间 s"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "上升时间 s"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "超调 %"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "调节时间 s"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "稳态误差 RPM"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "峰值 RPM"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "样本数"),
    QT_TRANSLATE_NOOP("bldcfg::StepResponsePage", "采样率 /s"),
};

// An empty optional shows "-"; 0.12345 with 3 decimals shows "0.123".
QString Number(const std::optional<double>& value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

// Formats a raw register value the way the parameter table's ValueText formats that parameter.
QString Setting(ParameterId id, std::uint16_t raw) { return QString::fromStdString(ValueText(Parameter(id), raw)); }

// The cells of a run's row, in the order of Columns.
QStringList Cells(const StepResult& r) {
    const StepFigures& f = r.figures;
    // Eleven cells in the order of Columns: four loop settings, then the step figures.
    return {Setting(ParameterId::SpeedKp, r.loop.speedKp),
            Setting(ParameterId::SpeedKi, r.loop.speedKi),
            Setting(ParameterId::AccelTime, r.loop.accelTime),
            Setting(ParameterId::DecelTime, r.loop.decelTime),
            Number(f.riseSeconds, 3),
            Number(f.overshootPercent, 1),
            Number(f.settlingSeconds, 3),
            Number(f.steadyStateErrorRpm, 0),
            QString::number(f.peakRpm),
            QString::number(f.samples),
            Number(f.samplesPerSecond, 1)};
}

}  // namespace

StepResponsePage::StepResponsePage(StepTest& test, QWidget* parent) : QWidget(parent), test_(test) {
    // The widgets are created without a parent; the layouts installed on this page at the end of
    // the constructor reparent them.
    fromEdit = new QSpinBox;
    fromEdit->setObjectName(QStringLiteral("fromEdit"));
    toEdit = new QSpinBox;
    toEdit->setObjectName(QStringLiteral("toEdit"));
    for (QSpinBox* speed : {fromEdit, toEdit}) {
        speed->setRange(0, MaxRpm);
        speed->setSuffix(QStringLiteral(" RPM"));
    }
    toEdit->setValue(DefaultTargetRpm);
    durationEdit = new QDoubleSpinBox;
    durationEdit->setObjectName(QStringLiteral("durationEdit"));
    // The capture runs from 0.1 s to LongestCaptureSeconds, with one decimal, and starts at 2 s.
    durationEdit->setRange(0.1, LongestCaptureSeconds);
    durationEdit->setDecimals(1);
    durationEdit->setValue(DefaultCaptureSeconds);
    durationEdit->setSuffix(QStringLiteral(" s"));
    stepBackBox = new QCheckBox(tr("返回起始转速"));
    stepBackBox->setObjectName(QStringLiteral("stepBackBox"));
    startButton = new QPushButton(tr("开始测试"));
    startButton->setObjectName(QStringLiteral("startButton"));
    stopButton = new QPushButton(tr("中止"));
    stopButton->setObjectName(QStringLiteral("stopButton"));
    saveButton = new QPushButton(tr("保存曲线"));
    saveButton->setObjectName(QStringLiteral("saveButton"));

    plot = new QCustomPlot;
    plot->setObjectName(QStringLiteral("stepPlot"));
    plot->xAxis->setLabel(tr("时间 (s)"));
    plot->yAxis->setLabel(tr("反馈速度 (RPM)"));
    plot->legend->setVisible(false);  // until the first run has a label to show
    // Places the legend in the bottom-right corner of the axis rect.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);

    runTable = new QTableWidget(0, static_cast<int>(std::size(Columns)));
    runTable->setObjectName(QStringLiteral("runTable"));
    QStringList headers;
    for (const char* column : Columns) headers << tr(column);
    runTable->setHorizontalHeaderLabels(headers);
    // The table is read-only and selects one whole row at a time; the selected row picks the run
    // that SaveRun writes.
    runTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    runTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    runTable->setSelectionMode(QAbstractItemView::SingleSelection);
    runTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    runTable->verticalHeader()->setVisible(false);
    runTable->setFixedHeight(120);

    statusLine = new QLabel;
    statusLine->setObjectName(QStringLiteral("stepStatusLine"));

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(tr("起始转速")));
    inputs->addWidget(fromEdit);
    inputs->addWidget(new QLabel(tr("目标转速")));
    inputs->addWidget(toEdit);
    inputs->addWidget(new QLabel(tr("采样时长")));
    inputs->addWidget(durationEdit);
    inputs->addWidget(stepBackBox);
    inputs->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(statusLine, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addLayout(buttons);
    // The plot takes all the height left over; the run table keeps a fixed 120 pixels.
    layout->addWidget(plot, 1);
    layout->addWidget(runTable);

    connect(startButton, &QPushButton::clicked, this, Guarded([this] { StartTest(); }));
    connect(stopButton, &QPushButton::clicked, this, Guarded([this] { StopTest(); }));
    connect(saveButton, &QPushButton::clicked, this, Guarded([this] { SaveRun(); }));
    replotTimer_.setInterval(ReplotInterval);
    // Rescaling on every tick keeps the growing live curve in view.
    connect(&replotTimer_, &QTimer::timeout, this, [this] {
        plot->rescaleAxes();
        plot->replot();
    });

    // liveGraph_ is null between runs, so a sample that arrives then is dropped.
    test_.onSample = [this](const StepSample& sample) {
        if (liveGraph_) liveGraph_->addData(sample.seconds, sample.feedbackRpm);
    };
    chooseCsvFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("保存曲线"), DefaultDocumentFile(QStringLiteral("csv")),
                                            QStringLiteral("CSV (*.csv)"));
    };
    // Starts idle: Stop is disabled, and Save is disabled because there are no runs yet.
    ShowRunning(false);
}

void StepResponsePage::StartTest() {
    // A second click while a test runs does nothing.
    if (test_.Running()) return;
    // When no portOpen check is set, the port test is skipped.
    if (portOpen && !portOpen()) {
        ShowMessageBox(this, QMessageBox::Warning, tr("请连接伺服驱动器，并选择与之相连的串口打开!"));
        return;
    }
    const StepSettings settings{fromEdit->value(), toEdit->value(), durationEdit->value(), stepBackBox->isChecked()};
    // Equal speeds would give no step to measure.
    if (settings.fromRpm == settings.toRpm) {
        ShowMessageBox(this, QMessageBox::Warning, tr("目标转速与起始转速相同"));
        return;
    }
    // The confirmation names the higher speed: from 1500 to 1000 RPM it asks about 1500.
    const int fastest = std::max(settings.fromRpm, settings.toRpm);
    // Button 0 is "确定"; any other answer stops here, before anything is changed.
    if (AskQuestion(this, tr("电机将转动到 %1 RPM，请确认电机可以安全运行。").arg(fastest), {tr("确定"), tr("取消")}) != 0)
        return;
    // Called only after every check has passed, so monitoring pauses only for a test that really
    // starts.
    if (testStarting) testStarting();
    liveGraph_ = plot->addGraph();
    liveGraph_->setName(tr("测量中"));
    liveGraph_->setPen(QPen(Qt::gray, 1));
    ShowRunning(true);
    test_.Start(settings, {WriteRepetitions, nullptr}, [this](const StepResult& result) { TestFinished(result); });
}

// The end still arrives through the TestFinished callback.
void StepResponsePage::StopTest() { test_.Stop(); }

bool StepResponsePage::StopBefore(std::function<void()> then) {
    if (!test_.Running()) return false;
    // A second call before the test ends replaces the earlier continuation, so only the latest one
    // runs.
    afterStop_ = std::move(then);
    test_.Stop();
    return true;
}

void StepResponsePage::TestFinished(const StepResult& result) {
    // removeGraph deletes the live graph, so the pointer is cleared at once.
    plot->removeGraph(liveGraph_);
    liveGraph_ = nullptr;
    // A result that captured nothing only updates the status line.
    if (result.Captured()) AddRun(result);
    QString status = Translated(StepEndText(result.end));
    if (!result.settingsRestored) status += tr("；输入选择、内部给定或软件禁能未能恢复");
    statusLine->setText(status);
    ShowRunning(false);
    plot->rescaleAxes();
    plot->replot();
    // Monitoring resumes before the continuation runs.
    if (testEnded) testEnded();
    // std::exchange clears afterStop_ before the call, so the continuation runs once and may
    // itself start or stop a test; while it runs, the warning box is skipped.
    if (const std::function<void()> then = std::exchange(afterStop_, nullptr)) {
        then();
        return;
    }
    // Measured and Stopped ends only update the status line; every other end also shows a warning.
    if (result.end != StepEnd::Measured && result.end != StepEnd::Stopped) ShowMessageBox(this, QMessageBox::Warning, status);
}

void StepResponsePage::AddRun(const StepResult& result) {
    // At MostRuns the oldest run leaves the plot, the deque and table row 0 together, so that row
    // i still matches runs_[i].
    if (runs_.size() == MostRuns) {
        plot->removeGraph(runs_.front().graph);
        runs_.pop_front();
        runTable->removeRow(0);
    }
    QCPGraph* graph = plot->addGraph();
    plot->legend->setVisible(true);
    QColor colour = RunColours[0];
    // Takes the first colour that no kept run's pen uses. Eviction leaves at most seven runs, so
    // one of the eight colours is always free. For example, if runs hold colours 0 and 2, the new
    // run gets colour 1.
    for (const QColor& candidate : RunColours) {
        const bool taken = std::any_of(runs_.begin(), runs_.end(), [&](const Run& run) { return run.graph->pen().color() == candidate; });
        if (!taken) {
            colour = candidate;
            break;
        }
    }
    graph->setPen(QPen(colour, 1.5));
    graph->setName(Label(result.loop));
    for (const StepSample& sample : result.samples) graph->addData(sample.seconds, sample.feedbackRpm);
    runs_.push_back({result, graph});

    const int row = runTable->rowCount();
    runTable->insertRow(row);
    const QStringList cells = Cells(result);
    for (int column = 0; column < cells.size(); ++column) runTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    // The first cell takes the curve's colour, so a row can be matched to its curve.
    runTable->item(row, 0)->setForeground(colour);
    // Selecting the newest row makes it the run that SaveRun writes by default.
    runTable->selectRow(row);
}

QString StepResponsePage::Label(const LoopSettings& loop) const {
    return tr("速度比例 %1 速度积分 %2").arg(loop.speedKp).arg(loop.speedKi);
}

void StepResponsePage::SaveRun() {
    if (runs_.empty()) return;
    const int row = runTable->currentRow();
    // With no selection, currentRow is −1, and the last run is saved.
    const Run& run = runs_[row >= 0 && row < static_cast<int>(runs_.size()) ? static_cast<std::size_t>(row) : runs_.size() - 1];
    const QString name = chooseCsvFile();
    if (name.isEmpty()) return;
    // The path is built from UTF-16, so a non-ASCII file name keeps its characters.
    const FileResult saved = SaveStepRecording(std::filesystem::path(name.toStdU16String()), run.result);
    if (!saved.ok)
        ShowMessageBox(this, QMessageBox::Warning, tr("无法保存 %1：%2").arg(name, Translated(ReasonText(saved))));
}

void StepResponsePage::ShowRunning(bool running) {
    startButton->setEnabled(!running);
    stopButton->setEnabled(running);
    // Save is enabled only when idle and at least one run is kept.
    saveButton->setEnabled(!running && !runs_.empty());
    for (QWidget* input : {static_cast<QWidget*>(fromEdit), static_cast<QWidget*>(toEdit),
                           static_cast<QWidget*>(durationEdit), static_cast<QWidget*>(stepBackBox)})
        input->setEnabled(!running);
    if (running) {
        // When the test ends, TestFinished writes its own status before it calls
        // ShowRunning(false).
        statusLine->setText(tr("测试中"));
        replotTimer_.start();
    } else {
        replotTimer_.stop();
    }
}

}  // namespace bldcfg
