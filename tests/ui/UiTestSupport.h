#pragma once
// What the window tests share: the program's own application object, message boxes and questions
// captured and answered instead of shown, and a pseudo-terminal to stand in for a serial port.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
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

// The whole of a file such as "isp.ini"; empty when it cannot be read.
inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The child of `window` with that object name and type, as the operator finds a control by what it
// is. When there is none the test fails, naming it, and ends.
template <class T>
T* Find(const QObject* window, const char* objectName) {
    if (T* child = window->findChild<T*>(QString::fromLatin1(objectName))) return child;
    const std::string missing = std::string("no ") + T::staticMetaObject.className() + " named " + objectName;
    QTest::qFail(missing.c_str(), __FILE__, __LINE__);
    throw std::runtime_error(missing);
}

// A click on the button of that name.
inline void Click(const QObject* window, const char* buttonName) {
    QTest::mouseClick(Find<QAbstractButton>(window, buttonName), Qt::LeftButton);
}

// Opens the dialog of each input mode in turn as the operator does, the mode selected and "配置"
// clicked, runs `look` on it while it is open and closes it.
inline void OpenEachInputModeDialog(const QWidget* window, const std::function<void(QWidget& dialog)>& look = {}) {
    auto* modes = Find<QComboBox>(window, "inputModeList");
    for (int mode = 0; mode < modes->count(); ++mode) {
        modes->setCurrentIndex(mode);
        bool opened = false;
        QObject scope;  // the call dies with this mode if no dialog ever runs it
        QTimer::singleShot(0, &scope, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            opened = true;
            if (look && QTest::qWaitForWindowExposed(dialog)) look(*dialog);
            dialog->close();
        });
        Click(window, "configureButton");
        QVERIFY2(opened, qPrintable(modes->itemText(mode)));
    }
}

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
    QStringList buttons;  // a question's; empty for a message
};

// Collects every message box and question for as long as it lives. Each question takes the next
// of `answers`, the text of a button; with none left it is closed without a choice.
class MessageCapture {
public:
    MessageCapture()
        : previousMessage_(SetMessageBoxFunction([this](QWidget*, QMessageBox::Icon icon, const QString& text) {
              shown.push_back({icon, text, {}});
          })),
          previousQuestion_(SetQuestionFunction([this](QWidget*, const QString& text, const QStringList& buttons) {
              shown.push_back({QMessageBox::Question, text, buttons});
              return answers.isEmpty() ? -1 : static_cast<int>(buttons.indexOf(answers.takeFirst()));
          })) {}
    ~MessageCapture() {
        SetMessageBoxFunction(std::move(previousMessage_));
        SetQuestionFunction(std::move(previousQuestion_));
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<ShownMessage> shown;
    QStringList answers;

private:
    MessageBoxFunction previousMessage_;
    QuestionFunction previousQuestion_;
};

// The master side of a pseudo-terminal; SlavePath() names the device a port opens.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = QString::fromLocal8Bit(ptsname(master_));
    }
    ~PseudoTerminal() { HangUp(); }
    // Closes the master side: the terminal is hung up, as a pulled adapter's is.
    void HangUp() {
        if (master_ >= 0) close(master_);
        master_ = -1;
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
