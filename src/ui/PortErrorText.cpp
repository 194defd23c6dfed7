/*
 * Builds the message shown when a serial port fails to open or refuses a baud rate. PortErrorText
 * picks one of three sentence frames by whether a rate was involved and whether a port was named.
 * ReasonText fills in the reason: it maps known reasons to translated texts and falls back to the
 * system's own detail.
 */
#include "ui/PortErrorText.h"

#include <QCoreApplication>

namespace bldcfg {
namespace {

QString Tr(const char* source) { return QCoreApplication::translate("bldcfg::PortErrorText", source); }

QString ReasonText(const SerialPortError& error) {
    switch (error.reason()) {
    case SerialPortError::Reason::NotFound:
        // A blank port name means no port was chosen, so NotFound is worded differently in that
        // case.
        return error.port().trimmed().isEmpty() ? Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "未选择串口"))
                                                : Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "串口不存在"));
    case SerialPortError::Reason::Busy:
        return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "串口正被另一个程序使用"));
    case SerialPortError::Reason::PermissionDenied:
        return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText",
                                    "没有打开串口的权限。\n请把当前用户加入 dialout 组 (sudo usermod -aG dialout $USER)，"
                                    "重新登录后再试。"));
    case SerialPortError::Reason::InvalidBaudRate:
        return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "波特率无效"));
    case SerialPortError::Reason::Other:
        break;
    }
    return error.detail();  // the system's words
}

}  // namespace

QString PortErrorText(const SerialPortError& error) {
    // A nonzero baud means the failure was setting the rate, and this frame wins even when the
    // port name is blank.
    if (error.baud() != 0)
        return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "串口 %1 无法设为 %2 波特: %3"))
            .arg(error.port())
            .arg(error.baud())
            .arg(ReasonText(error));
    if (error.port().trimmed().isEmpty())
        return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "无法打开串口: %1")).arg(ReasonText(error));
    return Tr(QT_TRANSLATE_NOOP("bldcfg::PortErrorText", "无法打开串口 %1: %2")).arg(error.port(), ReasonText(error));
}

}  // namespace bldcfg
