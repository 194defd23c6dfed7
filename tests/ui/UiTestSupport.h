#pragma once
// What the window tests share: the program's own application object, message boxes captured
// instead of shown, and a pseudo-terminal to stand in for a serial port.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/Application.h"
#include "ui/MessageBox.h"

// Runs a Qt Test class under bldcfg::Application, whose notify() is the default error handler.
#define BLDCFG_UI_TEST_MAIN(TestClass)                 \
    int main(int argc, char** argv) {                  \
        bldcfg::Application app(argc, argv);           \
        TestClass test;                                \
        return QTest::qExec(&test, argc, argv);        \
    }

namespace bldcfg::testing {

// Types over an entry field as an operator does: Ctrl+A (with the control character X11 hands
// over), the text, Enter.
inline void TypeOver(QWidget* field, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, QString(QChar(0x01)), Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

struct ShownMessage {
    QMessageBox::Icon icon;
    QString text;
};

// Collects every message box for as long as it lives.
class MessageCapture {
public:
    MessageCapture()
        : previous_(SetMessageBoxFunction([this](QWidget*, QMessageBox::Icon icon, const QString& text) {
              shown.push_back({icon, text});
          })) {}
    ~MessageCapture() { SetMessageBoxFunction(std::move(previous_)); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<ShownMessage> shown;

private:
    MessageBoxFunction previous_;
};

// The master side of a pseudo-terminal; SlavePath() names the device a port opens.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal() {
        if (master_ >= 0) close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsValid() const { return !slave_.isEmpty(); }
    QString SlavePath() const { return slave_; }

    bool Write(const QByteArray& bytes) const {
        return ::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }
    // Reads until `count` bytes have come or nothing more comes within a generous wait. Qt's
    // events keep running meanwhile, so that a port on this thread can send its bytes.
    QByteArray Read(int count) const {
        QByteArray bytes;
        const QDeadlineTimer deadline(5000);
        while (bytes.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<qsizetype>(n));
        }
        return bytes;
    }

    // Reads what has already come, up to `count` bytes, without running any events.
    QByteArray ReadWaiting(int count) const {
        QByteArray bytes;
        char buffer[256];
        pollfd p{master_, POLLIN, 0};
        while (bytes.size() < count && poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(master_, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(count - bytes.size())));
            if (n <= 0) break;
            bytes.append(buffer, static_cast<qsizetype>(n));
        }
        return bytes;
    }

private:
    int master_ = -1;
    QString slave_;
};

}  // namespace bldcfg::testing
