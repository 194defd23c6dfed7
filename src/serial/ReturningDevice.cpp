/*
 * Resolves links to the real device files, to find a port's by-id link and to decide where a lost
 * adapter has come back.
 */
#include "serial/ReturningDevice.h"

#include <QDir>
#include <QFileInfo>

namespace bldcfg {

QString ByIdLinkOf(const QString& deviceFile, const QString& byIdFolder) {
    const QString device = QFileInfo(deviceFile).canonicalFilePath();
    if (device.isEmpty()) return {};
    // The first symbolic link whose canonical path equals the device's canonical path is returned.
    for (const QFileInfo& link : QDir(byIdFolder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.isSymLink() && link.canonicalFilePath() == device) return link.absoluteFilePath();
    return {};
}

ReturningDevice FindReturningDevice(const QString& portName, bool deviceAtPath, const QString& lostById) {
    using State = ReturningDevice::State;
    // Without a known link, any device at the port's path counts as back.
    if (lostById.isEmpty()) return {deviceAtPath ? State::Back : State::Absent, portName};
    const QString adapter = QFileInfo(lostById).canonicalFilePath();  // empty while the link is gone
    if (!adapter.isEmpty()) return {State::Back, adapter};
    return {deviceAtPath ? State::Other : State::Absent, portName};
}

}  // namespace bldcfg
