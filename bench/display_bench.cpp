// Showing a whole parameter image in the main window (ShowImage), on the offscreen
// platform. Two images alternate so that every text, list, lamp and the title change each time.
// The reference sets as many texts on plain labels; the goal is 1 ms a display. Each is timed
// alone (the repaint left to the event loop, untimed) and together with the repaint it causes.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "WindowBench.h"
#include "params/Registers.h"
#include "ui/Lamp.h"
#include "ui/MainWindow.h"

namespace bldcfg::bench {
namespace {

constexpr double GoalMicroseconds = 1000.0;

// Two images that differ in everything the window shows: edition, every setting and list, every
// live value, input level and lamp.
std::array<ParameterImage, 2> AlternatingImages() {
    ParameterImage a{};
    a[ModelCode] = 0x0100;  // edition A
    a[CurrentLimitGain] = 100;
    a[CurrentLimit] = 500;
    a[OverCurrentTime] = 50;
    a[AdcOffset] = 32768;
    a[SupplyVoltage] = 2400;
    a[SpeedKp] = 100;
    a[SpeedKi] = 20;
    a[CommandSpeed] = 1000;
    a[FeedbackSpeed] = 990;
    a[HallState] = 0b101;
    a[InputState] = 0b101010;
    a[StatusWord] = 0b0101010;
    a[MotorConfig] = 0x0002;  // hall spacing 0, 2 pole pairs
    a[InputMode] = 0;
    a[SpeedLimit] = 3000;
    a[AccelTime] = 10;
    a[DecelTime] = 20;
    a[AnalogInputVoltage] = 1000;
    a[FeedbackCurrent] = 150;
    a[SignalPolarity] = 0b000;
    a[ThresholdSpeed] = 100;

    ParameterImage b = a;
    b[ModelCode] = 0x0400;  // edition B
    b[CurrentLimitGain] = 120;
    b[CurrentLimit] = 750;
    b[OverCurrentTime] = 60;
    b[AdcOffset] = 30000;
    b[SupplyVoltage] = 4800;
    b[SpeedKp] = 140;
    b[SpeedKi] = 35;
    b[CommandSpeed] = 2000;
    b[FeedbackSpeed] = 1990;
    b[HallState] = 0b010;
    b[InputState] = 0b010101;
    b[StatusWord] = 0b1010101;
    b[MotorConfig] = 0x0104;  // hall spacing 1, 4 pole pairs
    b[InputMode] = 3;
    b[SpeedLimit] = 4000;
    b[AccelTime] = 25;
    b[DecelTime] = 15;
    b[AnalogInputVoltage] = 2000;
    b[FeedbackCurrent] = static_cast<std::uint16_t>(-200);
    b[SignalPolarity] = 0b111;
    b[ThresholdSpeed] = 250;
    return {a, b};
}

// Everything the window shows, one entry a control, in a fixed order.
QStringList Snapshot(const QWidget& window) {
    QStringList shown{window.windowTitle()};
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(edit->parentWidget())) shown << edit->text();
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        shown << QString::number(list->currentIndex()) + ':' + list->currentText();
    for (const QLabel* label : window.findChildren<QLabel*>()) shown << label->text();
    for (const Lamp* lamp : window.findChildren<Lamp*>()) shown << lamp->Color().name();
    return shown;
}

int ChangedEntries(const QStringList& before, const QStringList& after) {
    int changed = 0;
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) changed += before[i] != after[i];
    return changed;
}

struct Timings {
    std::vector<double> alone;
    std::vector<double> withRepaint;
};

// Times `show(n)` for n = 0, 1, ... alone and with the repaint it causes.
Timings TimeAlternating(int count, const std::function<void(int)>& show) {
    Timings t;
    for (int n = 0; n < 2 * count; ++n) {
        const bool withRepaint = n >= count;
        QCoreApplication::processEvents();
        const Clock::time_point start = Clock::now();
        show(n);
        if (withRepaint) QCoreApplication::processEvents();
        const double micros = MicrosecondsBetween(start, Clock::now());
        (withRepaint ? t.withRepaint : t.alone).push_back(micros);
    }
    return t;
}

int Run(bool quick) {
    const int count = quick ? 20 : 2000;
    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("no temporary folder");
    MainWindow window(folder.filePath(QStringLiteral("isp.ini")), [] { return QStringList(); });
    window.show();
    for (int n = 0; n < 10; ++n) QCoreApplication::processEvents();

    const std::array<ParameterImage, 2> images = AlternatingImages();
    const auto display = [&](int n) {
        window.core.image = images[static_cast<std::size_t>(n % 2)];
        window.ShowImage();
    };
    display(0);
    const QStringList first = Snapshot(window);
    display(1);
    const QStringList second = Snapshot(window);
    const int changed = ChangedEntries(first, second);
    if (changed == 0) throw std::runtime_error("the display changed nothing");

    // The reference: the same number of texts, set on plain labels of a window of the same size.
    QWidget plain;
    plain.resize(window.size());
    std::vector<QLabel*> labels;
    for (int i = 0; i < changed; ++i) {
        auto* label = new QLabel(&plain);
        label->setGeometry(10 + (i % 6) * 120, 10 + (i / 6) * 30, 110, 20);
        labels.push_back(label);
    }
    plain.show();
    for (int n = 0; n < 10; ++n) QCoreApplication::processEvents();
    const QString texts[2] = {QStringLiteral("1234.56 RPM"), QStringLiteral("789.01 V")};
    const auto setLabels = [&](int n) {
        for (QLabel* label : labels) label->setText(texts[n % 2]);
    };

    const Timings ours = TimeAlternating(count, display);
    const Timings reference = TimeAlternating(count, setLabels);

    std::printf("ShowImage of a whole image, offscreen, two images alternating (%d displays each way)\n", count);
    std::printf("  controls changed by each display: %d of %lld\n", changed, static_cast<long long>(first.size()));
    PrintSpread("ShowImage", ours.alone, "us");
    PrintSpread("ShowImage and repaint", ours.withRepaint, "us");
    PrintSpread("reference: label texts", reference.alone, "us");
    PrintSpread("reference: label texts and repaint", reference.withRepaint, "us");
    const double median = Median(ours.alone);
    std::printf("  ratio to the reference: %.2f alone, %.2f with the repaint\n", median / Median(reference.alone),
                Median(ours.withRepaint) / Median(reference.withRepaint));
    std::printf("  ShowImage %.3f ms, %.2f of the 1 ms goal: %s\n", median / 1e3, median / GoalMicroseconds,
                Verdict(median < GoalMicroseconds));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    return bldcfg::bench::RunWindowBench("display_bench", argc, argv, bldcfg::bench::Run);
}
