#pragma once
// The step-response page: the operator sets a start and a target speed and a sampling time, and
// the step test runs on the core after a confirmation that the motor will turn. The feedback
// speed of up to eight runs is overlaid, each labelled with the gains in force, beside a table
// of their figures; a run is saved in the monitoring recording's CSV format.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

#include "ops/tuning/StepTest.h"

class QCheckBox;
class QCPGraph;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace bldcfg {

class StepResponsePage : public QWidget {
    Q_OBJECT

public:
    // Takes over the test's onSample.
    explicit StepResponsePage(StepTest& test, QWidget* parent = nullptr);

    // Handlers.
    void StartTest();
    void StopTest();
    void SaveRun();

    // A running test is stopped, and `then` runs once the settings are back: true. False, and
    // nothing happens, when no test runs.
    bool StopBefore(std::function<void()> then);

    static constexpr std::size_t MostRuns = 8;

    QSpinBox* fromEdit;        // "起始转速"
    QSpinBox* toEdit;          // "目标转速"
    QDoubleSpinBox* durationEdit;  // "采样时长"
    QCheckBox* stepBackBox;
    QPushButton* startButton;
    QPushButton* stopButton;   // "中止"
    QPushButton* saveButton;   // "保存曲线"
    QCustomPlot* plot;
    QTableWidget* runTable;    // a row per run, the newest last
    QLabel* statusLine;

    // Whether the port is open, as the window shows it.
    std::function<bool()> portOpen;
    // Before the test starts and after it ends: the window pauses and resumes monitoring.
    std::function<void()> testStarting;
    std::function<void()> testEnded;
    // The file a run is saved to; empty when the operator cancels. Replaceable in tests.
    std::function<QString()> chooseCsvFile;

private:
    struct Run {
        StepResult result;
        QCPGraph* graph;
    };

    void TestFinished(const StepResult& result);
    void AddRun(const StepResult& result);
    void ShowRunning(bool running);
    QString Label(const LoopSettings& loop) const;

    StepTest& test_;
    std::deque<Run> runs_;
    QCPGraph* liveGraph_ = nullptr;
    QTimer replotTimer_;
    std::function<void()> afterStop_;
};

}  // namespace bldcfg
