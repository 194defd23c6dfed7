// The live monitoring page in the whole window against the virtual driver over a pseudo-terminal:
// the schedule reads while the operator works on any page, the parameter page follows the samples
// without overwriting typing, recording survives what the file system and the line do to it, and
// a silent or vanished driver never opens a box.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <qcustomplot.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>

#include "DriverWindow.h"
#include "modbus/RequestFrames.h"
#include "params/Conversions.h"
#include "params/Display.h"
#include "params/ParameterTable.h"
#include "ops/monitoring/ReadSpans.h"
#include "sim/VirtualDriver.h"
#include "ui/TrendChannels.h"
#include "ui/DocumentFile.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"

namespace bldcfg {
using testing::Find;
using testing::Click;
namespace {

// Upper bound in milliseconds for every wait here that expects the monitor, the driver or the
// recording to catch up; a wait that passes it fails the check instead of hanging.
constexpr int Deadline = 5000;

// Reads a recording back as its lines so tests can count rows and compare the last one; a file
// that cannot be opened yields an empty list.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting text that ends in a line end leaves one empty piece, so "h\nr1\nr2\n" would give
    // four lines; dropping it gives three, the header plus one per row.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // after the last line end
    return lines;
}

}  // namespace

// Each slot runs against a fresh window and virtual driver built in init and destroyed in cleanup,
// so no state carries from one test to the next.
class MonitorPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DriverWindow> session;
    // Borrowed pointers into the session, which owns the window and the message capture; they are
    // valid only between init and cleanup, which resets the session.
    MainWindow* window = nullptr;
    testing::MessageCapture* messages = nullptr;
    MonitorPage* page = nullptr;

    // Opens the port, brings the monitor page to the front and presses start; the enabled button
    // and its switched caption confirm that the port is open and monitoring began.
    void StartMonitoring() {
        QVERIFY(session->OpenPort());
        Find<QTabWidget>(window, "pages")->setCurrentWidget(page);
        QVERIFY(page->monitorButton->isEnabled());
        QTest::mouseClick(page->monitorButton, Qt::LeftButton);
        QCOMPARE(page->monitorButton->text(), QStringLiteral("停止监视"));
    }
    // Waits for `count` more samples.
    bool MoreSamples(std::size_t count) {
        // Counted from the monitor's sample total at the call, not from zero, so it can be called
        // again after each change; at 40 samples, MoreSamples(20) waits for 60 or for Deadline.
        const long until = window->core.monitor.Status().samples + static_cast<long>(count);
        return QTest::qWaitFor([&] { return window->core.monitor.Status().samples >= until; }, Deadline);
    }
    // A register changed on the driver's side, as another master would.
    void DriverHolds(Register word, std::uint16_t value) {
        // Builds a write-register request for slave address 1 and feeds its bytes straight to the
        // driver model, past the port, so the window learns of the change only from its next
        // sample.
        const Frame write = WriteRegisterFrame(1, RegisterAddress(word), value);
        session->driver->Model().Handle(write.bytes.data(), write.length);
    }
    QString Shown(const char* name) const { return session->Shown(name); }

private slots:
    // The window must become active so that the clicks and key presses sent by the tests reach it.
    void init() {
        session = std::make_unique<testing::DriverWindow>();
        window = session->window.get();
        messages = &session->messages;
        page = Find<MonitorPage>(window, "monitorPage");
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup() { session.reset(); }

    // With no port open, both page buttons are disabled and the status line shows the idle text;
    // the interval list offers an as-fast-as-possible entry, then seven fixed periods in this
    // order.
    void PageWaitsForThePortAndFitsTheWindow() {
        QVERIFY(!page->monitorButton->isEnabled());
        QVERIFY(!page->recordButton->isEnabled());
        QCOMPARE(page->statusLine->text(), QStringLiteral("未监视"));
        QStringList intervals;
        for (int i = 0; i < page->intervalList->count(); ++i) intervals << page->intervalList->itemText(i);
        QCOMPARE(intervals, QStringList({"尽快", "10 ms", "20 ms", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}));

        // Everything fits in the page of the fixed-size window.
        Find<QTabWidget>(window, "pages")->setCurrentWidget(page);
        // Lets the layout settle after the tab switch, so child geometries are final before they
        // are checked.
        QTest::qWait(50);
        // Only direct children are checked; each must lie wholly inside the page's rectangle, and
        // a failure names the child.
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    void RecordsAreNamedForTheMomentInTheDocumentsFolder() {
        // A fixed moment makes the name predictable: year, month and day, then hour, minute and
        // second, zero-padded, with the given extension; the folder must already exist.
        const QString name = DefaultDocumentFile(QStringLiteral("csv"), QDateTime(QDate(2024, 1, 31), QTime(14, 25, 1)));
        QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("bldcfg-20240131-142501.csv"));
        QVERIFY(QFileInfo(name).dir().exists());
    }

    void MonitoringFollowsTheDriverOnEveryPage() {
        StartMonitoring();
        // Twenty samples give the status line time to show its count; the counters for missing,
        // damaged and exception replies must all still read zero.
        QVERIFY(MoreSamples(20));
        QTRY_VERIFY(page->statusLine->text().startsWith(QStringLiteral("采样 ")));
        QVERIFY2(page->statusLine->text().contains(QStringLiteral("   无应答 0 次   应答损坏 0 次   异常应答 0 次   上次采样 ")),
                 qPrintable(page->statusLine->text()));

        // The parameter page shows the newest sample, title, values, levels and lamps.
        Find<QTabWidget>(window, "pages")->setCurrentWidget(Find<QWidget>(window, "parameterPage"));
        // Driver-side changes made while the parameter page is in front; within twenty samples
        // they must show there, the raised alarm as the over-current field.
        session->driver->Model().SetLoadCurrent(123);
        session->driver->Model().RaiseAlarm(3);
        QVERIFY(MoreSamples(20));
        // The newest stored sample must equal the window's register image, and each field must
        // match what DisplayImage formats from those words, so the page shows exactly the last
        // sample.
        const MonitorSample& newest = window->core.samples[window->core.samples.Size() - 1];
        const ImageDisplay shown = DisplayImage(newest.words);
        QCOMPARE(newest.words, window->core.image);
        QCOMPARE(Shown("feedbackCurrentValue"), QString::fromStdString(shown.feedbackCurrent));
        QCOMPARE(Shown("commandSpeedValue"), QString::fromStdString(shown.commandSpeed));
        QCOMPARE(Shown("hallSignalsValue"), QString::fromStdString(shown.hallSignals));
        QCOMPARE(Shown("overCurrentText"), QStringLiteral("是"));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral("Zorvel_A")));

        // The plot holds every sample of the run.
        QCOMPARE(page->trendPlot->plot->graph(0)->dataCount(), static_cast<int>(window->core.samples.Size()));

        QTest::mouseClick(page->monitorButton, Qt::LeftButton);
        QCOMPARE(page->monitorButton->text(), QStringLiteral("开始监视"));
        // Stopping does not recall a request already sent; after its reply may land, the count is
        // frozen, and the next 200 ms must add nothing.
        QTest::qWait(100);  // a read in flight may still come back
        const long stopped = window->core.monitor.Status().samples;
        QTest::qWait(200);
        QCOMPARE(window->core.monitor.Status().samples, stopped);
        QVERIFY(page->statusLine->text().startsWith(QStringLiteral("监视已停止")));
        QVERIFY(messages->shown.empty());
    }

    // "仅曲线通道" reads the ticked curves' registers and the status word: the parameter page greys
    // the values not read, a curve ticked is read from the next sample on, and stopping shows
    // every value as current again.
    void CurvesOnlyReadsTheTickedCurvesAndGreysTheRest() {
        StartMonitoring();
        // Index 1 is the curves-only mode; setting the index alone emits no activated signal, so
        // the test emits it as a user's pick would.
        QCOMPARE(page->captureList->currentText(), QStringLiteral("全部寄存器"));
        page->captureList->setCurrentIndex(1);
        emit page->captureList->activated(1);
        QVERIFY(MoreSamples(5));
        const auto newest = [&] { return window->core.samples[window->core.samples.Size() - 1]; };
        const WordSet curves = CaptureWords({ParameterId::CommandSpeed, ParameterId::FeedbackSpeed, ParameterId::FeedbackCurrent});
        // Each sample reads the words covered by the spans over the ticked curves' registers, so
        // words lying between those registers are read too and stay enabled.
        QCOMPARE(newest().read, SpanWords(ReadSpans(curves)));
        QVERIFY(Find<QLabel>(window, "feedbackCurrentValue")->isEnabled());
        QVERIFY(Find<QLabel>(window, "hallSignalsValue")->isEnabled());  // between the speeds and the status word
        QVERIFY(!Find<QLabel>(window, "supplyVoltageValue")->isEnabled());

        // The fourth box adds its register from the next read on: within three samples the supply
        // voltage is read, shown enabled and plotted, while an unticked value stays greyed.
        page->trendPlot->channelBoxes[3]->click();  // 电源电压
        QVERIFY(MoreSamples(3));
        QVERIFY(newest().Read(SupplyVoltage));
        QVERIFY(Find<QLabel>(window, "supplyVoltageValue")->isEnabled());
        QVERIFY(!Find<QLabel>(window, "adcOffsetValue")->isEnabled());
        QVERIFY(page->trendPlot->plot->graph(3)->dataCount() > 0);

        // Stopping re-enables every value, including ones the last sample skipped.
        QTest::mouseClick(page->monitorButton, Qt::LeftButton);
        QVERIFY(Find<QLabel>(window, "adcOffsetValue")->isEnabled());
        QVERIFY(messages->shown.empty());
    }

    void DriverRefusingPartialReadsIsReadByBlocksAndTheStatusLineSaysSo() {
        // The model refuses partial reads, so the curves-only read gets exception 02; the page
        // must fall back to reading all registers and say so at the end of the status line.
        session->driver->Model().SetFault(FaultMode::BlockOnly);
        page->captureList->setCurrentIndex(1);
        StartMonitoring();
        QTRY_VERIFY_WITH_TIMEOUT(page->statusLine->text().endsWith(
                                     QStringLiteral("驱动器拒绝部分读取（异常应答 02），已改为读取全部寄存器")),
                                 Deadline);
        QVERIFY(MoreSamples(3));
        // After the fallback every sample reads all words, so even a non-curve value is enabled,
        // and the refused read stays counted once with its code.
        QCOMPARE(window->core.samples[window->core.samples.Size() - 1].read, AllWords);
        QVERIFY(Find<QLabel>(window, "adcOffsetValue")->isEnabled());
        QVERIFY(page->statusLine->text().contains(QStringLiteral("异常应答 1 次 (最后 02)")));
        QVERIFY(messages->shown.empty());
    }

    void IntervalSpacesTheReads() {
        StartMonitoring();
        // Picking the 100 ms entry and emitting activated, as a user's choice would, sets the
        // spacing from the next read on.
        page->intervalList->setCurrentIndex(page->intervalList->findText(QStringLiteral("100 ms")));
        emit page->intervalList->activated(page->intervalList->currentIndex());
        QVERIFY(MoreSamples(2));
        // Waiting two samples first keeps the read already under way out of the measured stretch,
        // so it holds only reads spaced by the new interval.
        const std::size_t from = window->core.samples.Size() - 1;
        QVERIFY(MoreSamples(10));
        // Each read starts 100 ms after the one before; a reply's own delay varies a little.
        const std::size_t to = window->core.samples.Size() - 1;
        // Average spacing over at least ten gaps; 1.05 s over 10 gaps gives 0.105 s. The 0.09
        // bound allows some jitter yet rejects reads sent as fast as possible.
        const double gap = (window->core.samples[to].seconds - window->core.samples[from].seconds) / static_cast<double>(to - from);
        QVERIFY2(gap > 0.09, qPrintable(QString::number(gap)));
    }

    // A sample leaves a field alone while the operator is typing in it; Enter sends the typing
    // and the field follows the driver again.
    void TypingIsNeverOverwrittenBySamples() {
        StartMonitoring();
        QVERIFY(MoreSamples(5));
        Find<QTabWidget>(window, "pages")->setCurrentWidget(Find<QWidget>(window, "parameterPage"));
        QLineEdit* speedLimit = Find<QLineEdit>(window, "speedLimitEdit");
        // Ctrl+A selects the field's text so typing replaces it; samples must leave this field
        // alone while a neighbouring field follows the driver's change to 77.
        speedLimit->setFocus();
        QTest::keyClick(speedLimit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(speedLimit, "12");
        DriverHolds(SpeedKp, 77);
        QVERIFY(MoreSamples(20));
        QCOMPARE(speedLimit->text(), QStringLiteral("12"));
        QCOMPARE(Find<QLineEdit>(window, "speedKpEdit")->text(), QStringLiteral("77"));

        // Focus leaves, but the typed text still differs from the driver's value, so samples still
        // must not overwrite it.
        Find<QLineEdit>(window, "speedKiEdit")->setFocus();  // left changed: still the operator's
        QVERIFY(MoreSamples(10));
        QCOMPARE(speedLimit->text(), QStringLiteral("12"));

        // Appending makes the text 1200; Return sends it, and the driver register must hold the
        // raw form of 1200 rpm before samples take the field over again.
        speedLimit->setFocus();
        QTest::keyClicks(speedLimit, "00");
        QTest::keyClick(speedLimit, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return session->driver->Model().Register(SpeedLimit) == RpmToRaw(1200); }, Deadline));
        QVERIFY(MoreSamples(10));
        QCOMPARE(speedLimit->text(), QStringLiteral("1200"));
        // Once sent, the field follows the driver again, even for a value another master wrote,
        // and monitoring ran throughout.
        DriverHolds(SpeedLimit, RpmToRaw(900));
        QVERIFY(MoreSamples(10));
        QCOMPARE(speedLimit->text(), QStringLiteral("900"));
        QVERIFY(window->core.monitor.IsRunning());
        QVERIFY(messages->shown.empty());
    }

    // Commands and the read-all go out at once and monitoring resumes after them.
    void OperatorActionsGoOutWhileMonitoring() {
        StartMonitoring();
        QVERIFY(MoreSamples(5));
        Find<QTabWidget>(window, "pages")->setCurrentWidget(Find<QWidget>(window, "parameterPage"));
        // Each command must reach the driver between polls: disabling shows in its field, then a
        // read-all and an enable follow; twenty later samples with no missed reply show polling
        // resumed cleanly.
        Click(window, "disableButton");
        QVERIFY(QTest::qWaitFor([&] { return Shown("softwareDisableText") == QStringLiteral("是"); }, Deadline));
        Click(window, "readDriverButton");
        Click(window, "enableButton");
        QVERIFY(QTest::qWaitFor([&] { return Shown("softwareDisableText") == QStringLiteral("否"); }, Deadline));
        QVERIFY(MoreSamples(20));
        QCOMPARE(window->core.monitor.Status().missedReplies, 0L);
        QVERIFY(messages->shown.empty());
    }

    void RecordingWritesEverySampleAndEndsWithThePort() {
        StartMonitoring();
        const QString path = session->dir.filePath("run.csv");
        // Replaces the file dialog with a fixed path in the session's folder, so the record button
        // needs no user.
        page->chooseRecordFile = [&] { return path; };
        QVERIFY(MoreSamples(3));
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QCOMPARE(page->recordButton->text(), QStringLiteral("停止记录"));
        QCOMPARE(page->recordFileLabel->text(), QStringLiteral("run.csv"));
        // Sample total when recording starts; each later sample adds one row, so the file holds
        // the header plus last minus first rows.
        const long first = window->core.monitor.Status().samples;
        QVERIFY(MoreSamples(30));

        // Closing the port stops monitoring and ends the recording at once: both buttons turn
        // disabled and show their start captions.
        Click(window, "connectionButton");  // closes the port
        const long last = window->core.monitor.Status().samples;
        QVERIFY(!window->core.monitor.IsRunning());
        QCOMPARE(page->monitorButton->text(), QStringLiteral("开始监视"));
        QVERIFY(!page->monitorButton->isEnabled());
        QVERIFY(!page->recordButton->isEnabled());
        QCOMPARE(page->recordButton->text(), QStringLiteral("开始记录"));
        QVERIFY(page->statusLine->text().startsWith(QStringLiteral("串口已关闭，监视已停止")));

        const QStringList lines = Lines(path);
        // Recording from sample 5 to 37 gives 32 rows plus the header, 33 lines; every row must
        // match the header's comma count, and the last must be the newest sample's row.
        QCOMPARE(lines.size(), 1 + static_cast<int>(last - first));
        QCOMPARE(lines.front(), QString::fromStdString(CsvHeader()));
        const int columns = lines.front().count(QLatin1Char(','));
        for (const QString& line : lines) QCOMPARE(line.count(QLatin1Char(',')), columns);
        QCOMPARE(lines.back(), QString::fromStdString(CsvRow(window->core.samples[window->core.samples.Size() - 1])));

        // Reopening enables monitoring again, and no message box appeared through the whole run.
        QVERIFY(session->OpenPort());
        QVERIFY(page->monitorButton->isEnabled());
        QVERIFY(messages->shown.empty());
    }

    void RecordingFailuresStopTheRecordingOnly() {
        StartMonitoring();
        // A folder that does not exist makes the open fail at once, with one message naming the
        // path, and the record button keeps its start caption.
        page->chooseRecordFile = [&] { return session->dir.filePath("missing/run.csv"); };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QVERIFY2(messages->shown[0].text.startsWith(QStringLiteral("无法记录到文件 ") + session->dir.filePath("missing/run.csv") +
                                                    QStringLiteral("：")),
                 qPrintable(messages->shown[0].text));
        QCOMPARE(page->recordButton->text(), QStringLiteral("开始记录"));

        // The file system refuses more than a few kilobytes: the recording stops with the reason,
        // monitoring goes on.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored just above, so a write past the size limit fails with an error the
        // recorder sees, not a killed process; the old limit is kept for restoring.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit previous = limit;
        // A soft limit of 16 KiB, which a running recording fills quickly, after which its writes
        // fail.
        limit.rlim_cur = 16 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        page->chooseRecordFile = [&] { return session->dir.filePath("run.csv"); };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QCOMPARE(page->recordButton->text(), QStringLiteral("停止记录"));
        // The limit is restored before the verdict, so it is lifted whether or not the second
        // message arrived.
        const bool stopped = QTest::qWaitFor([&] { return messages->shown.size() == 2; }, Deadline);
        setrlimit(RLIMIT_FSIZE, &previous);
        QVERIFY(stopped);
        QVERIFY2(messages->shown[1].text.startsWith(QStringLiteral("记录已停止，无法写入文件 ")),
                 qPrintable(messages->shown[1].text));
        // Only the recording stops: its button returns to start while monitoring keeps running and
        // sampling.
        QCOMPARE(page->recordButton->text(), QStringLiteral("开始记录"));
        QVERIFY(window->core.monitor.IsRunning());
        QVERIFY(MoreSamples(10));
    }

    // Each fault kind is counted as itself, and a driver that keeps failing is shown silent for
    // its reason; every failed read is a status row in the recording. Never a box.
    void FaultsShowInTheStatusLineByKindAndInTheRecording() {
        // Per fault kind: a pattern for its counter, a pattern that must end the status line once
        // the driver counts as silent, and the status word of its failed rows; three
        // malformed-reply kinds all count as damaged.
        const struct {
            FaultMode fault;
            const char* count;
            const char* silent;
            const char* row;
        } cases[] = {
            {FaultMode::Silent, "无应答 [1-9]\\d* 次", "无应答 \\d+\\.\\d s$", "no-reply"},
            {FaultMode::BadCrc, "应答损坏 [1-9]\\d* 次", "应答损坏 \\d+\\.\\d s$", "damaged"},
            {FaultMode::WrongByteCount, "应答损坏 [1-9]\\d* 次", "应答损坏 \\d+\\.\\d s$", "damaged"},
            {FaultMode::ShortReply, "应答损坏 [1-9]\\d* 次", "应答损坏 \\d+\\.\\d s$", "damaged"},
            {FaultMode::Exception, "异常应答 [1-9]\\d* 次 \\(最后 04\\)", "异常应答 04，\\d+\\.\\d s$", "exception-04"},
        };
        StartMonitoring();
        for (const auto& c : cases) {
            // Each case starts a new run and a recording in its own file, so counts and rows
            // belong to that fault alone; the first pass stops the run StartMonitoring began.
            page->StopMonitoring();
            const QString path = session->dir.filePath(QStringLiteral("%1.csv").arg(c.row));
            page->chooseRecordFile = [&] { return path; };
            QTest::mouseClick(page->monitorButton, Qt::LeftButton);
            QTest::mouseClick(page->recordButton, Qt::LeftButton);
            QVERIFY(MoreSamples(5));
            session->driver->Model().SetFault(c.fault);
            const QRegularExpression silent(QString::fromUtf8(c.silent));
            // Waits until repeated failures end the status line with the reason and a silent time
            // with one decimal; only then must the counter be above zero.
            QVERIFY2(QTest::qWaitFor([&] { return silent.match(page->statusLine->text()).hasMatch(); }, Deadline),
                     qPrintable(page->statusLine->text()));
            QVERIFY2(QRegularExpression(QString::fromUtf8(c.count)).match(page->statusLine->text()).hasMatch(),
                     qPrintable(page->statusLine->text()));
            session->driver->Model().SetFault(FaultMode::None);
            QVERIFY(MoreSamples(5));
            // Once the fault is cleared and samples flow, the status line shows the last-sample
            // time again.
            QTRY_VERIFY(page->statusLine->text().contains(QStringLiteral("上次采样")));
            const PollStatus status = window->core.monitor.Status();
            page->StopMonitoring();
            const QStringList lines = Lines(path);
            int failedRows = 0;
            // Counts the rows below the header that end with the case's status word; each poll
            // writes one row, so good samples plus missed replies equal the row count, and missed
            // replies equal failed rows.
            for (const QString& line : lines.mid(1)) failedRows += line.endsWith(QLatin1Char(',') + QLatin1String(c.row));
            QVERIFY2(failedRows > 0, c.row);
            QCOMPARE(lines.size() - 1, static_cast<int>(status.samples + status.missedReplies));
            QCOMPARE(failedRows, static_cast<int>(status.missedReplies));
        }
        QVERIFY(messages->shown.empty());
    }

    // A recording gets its rows on disk once a second also while the driver is silent.
    void SilentDriversRowsReachTheDiskEverySecond() {
        StartMonitoring();
        const QString path = session->dir.filePath("silent.csv");
        page->chooseRecordFile = [&] { return path; };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QVERIFY(MoreSamples(3));
        session->driver->Model().SetFault(FaultMode::Silent);
        const long missed = window->core.monitor.Status().missedReplies;
        QVERIFY(QTest::qWaitFor([&] { return window->core.monitor.Status().missedReplies > missed; }, Deadline));
        // At most 1100 ms, a one-second flush plus a margin, for a no-reply row to be the file's
        // last line while no good sample arrives.
        QVERIFY(QTest::qWaitFor([&] { return Lines(path).back().endsWith(QStringLiteral(",no-reply")); }, 1100));
        QVERIFY(messages->shown.empty());
    }

    // The trace breaks over the faulty reads, the time axis goes on meanwhile, and the stretch is
    // shaded with the reason the replies were missed.
    void ASilenceBreaksTheTraceAndIsShadedWithItsReason_data() {
        // The fault kind is held as an int column and cast back to FaultMode in the test.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("silent") << static_cast<int>(FaultMode::Silent) << QStringLiteral("无应答");
        QTest::newRow("bad CRC") << static_cast<int>(FaultMode::BadCrc) << QStringLiteral("应答损坏");
        QTest::newRow("byte count") << static_cast<int>(FaultMode::WrongByteCount) << QStringLiteral("应答损坏");
        QTest::newRow("exception") << static_cast<int>(FaultMode::Exception) << QStringLiteral("异常应答 04");
    }
    void ASilenceBreaksTheTraceAndIsShadedWithItsReason() {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        StartMonitoring();
        QVERIFY(MoreSamples(3));
        session->driver->Model().SetFault(static_cast<FaultMode>(fault));
        const long missed = window->core.monitor.Status().missedReplies;
        // Three missed replies make a gap; meanwhile the x axis must scroll more than half a
        // second past the last good sample, showing that time runs on.
        QVERIFY(QTest::qWaitFor([&] { return window->core.monitor.Status().missedReplies >= missed + 3; }, Deadline));
        const double lastSample = window->core.samples[window->core.samples.Size() - 1].seconds;
        QCustomPlot* plot = page->trendPlot->plot;
        QTRY_VERIFY_WITH_TIMEOUT(plot->xAxis->range().upper > lastSample + 0.5, Deadline);
        session->driver->Model().SetFault(FaultMode::None);
        QVERIFY(MoreSamples(3));
        // Makes the plot take up pending data before its containers are inspected.
        page->trendPlot->Redraw();

        const QCPGraphDataContainer& trace = *plot->graph(0)->data();
        // The gap shows in trace 0 as exactly one NaN point, which breaks the line between the
        // samples either side of it.
        QCOMPARE(std::count_if(trace.constBegin(), trace.constEnd(), [](const QCPGraphData& point) { return std::isnan(point.value); }), 1);
        // The shading graph follows the trend channels, at one past their count; its two points
        // mark the silence's ends, and the tooltip at their midpoint must name the fault's reason.
        const QCPGraphDataContainer& shade = *plot->graph(static_cast<int>(TrendChannelCount) + 1)->data();
        QCOMPARE(shade.size(), 2);
        const double middle = (shade.at(0)->key + shade.at(1)->key) / 2;
        // Moving to the corner first makes the next move a real move, so the tooltip fires even if
        // the pointer was already at the target.
        QTest::mouseMove(plot, plot->axisRect()->topLeft());  // the mouse may be where the last row left it
        QTest::mouseMove(plot, QPoint(qRound(plot->xAxis->coordToPixel(middle)), plot->axisRect()->center().y()));
        QTRY_COMPARE(QToolTip::text(), reason);
        QVERIFY(messages->shown.empty());
    }

    void BoxesAreTitledWithTheWindowsTitle() {
        QVERIFY(!window->windowTitle().isEmpty());
        // The title follows the window the given widget belongs to; with no widget it is the
        // application's display name.
        QCOMPARE(MessageBoxTitle(page->trendPlot), window->windowTitle());
        QCOMPARE(MessageBoxTitle(nullptr), QGuiApplication::applicationDisplayName());
    }

    // The recording waits for the device, its rows up to the loss on disk.
    void VanishedDeviceStopsMonitoringAndKeepsTheRecordOpen() {
        StartMonitoring();
        const QString path = session->dir.filePath("run.csv");
        page->chooseRecordFile = [&] { return path; };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QVERIFY(MoreSamples(10));
        // Destroying the driver removes the port; monitoring stops on its own while the recording
        // stays open, its button disabled but still showing stop.
        session->driver.reset();
        QVERIFY(QTest::qWaitFor([&] { return !window->core.monitor.IsRunning(); }, Deadline));
        QCOMPARE(page->monitorButton->text(), QStringLiteral("开始监视"));
        QCOMPARE(page->recordButton->text(), QStringLiteral("停止记录"));
        QVERIFY(!page->recordButton->isEnabled());
        QVERIFY(window->core.recorder.IsOpen());
        QVERIFY(page->statusLine->text().startsWith(QStringLiteral("串口已断开，等待重新连接，监视将继续")));
        QVERIFY(page->statusLine->text().endsWith(QStringLiteral("记录在恢复后继续")));
        // The flush timer puts the last rows on disk (within a second on a fake clock: the
        // recorder's own test); here the event loop may be slow to run it.
        const QString last = QString::fromStdString(CsvRow(window->core.samples[window->core.samples.Size() - 1]));
        // The newest sample's row must reach the file within Deadline, and over ten rows must be
        // on disk, so nothing recorded before the loss is lost.
        QVERIFY(QTest::qWaitFor([&] { return Lines(path).back() == last; }, Deadline));
        QVERIFY(Lines(path).size() > 10);
        QVERIFY(messages->shown.empty());
    }
};

}  // namespace bldcfg

// Builds the test program's entry point for this class.
BLDCFG_UI_TEST_MAIN(bldcfg::MonitorPageTest)
#include "MonitorPageTest.moc"
