/*
 * Builds a temporary folder of empty device files and by-id symbolic links in place of the
 * system's. It then checks ByIdLinkOf, which finds the by-id link that leads to a device. It also
 * checks FindReturningDevice, which uses the lost port's path, whether that path exists now and
 * the lost adapter's by-id link to decide whether the adapter is back, absent, or replaced by
 * another device. Each table case clears the folder before arranging what came back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "serial/ReturningDevice.h"

namespace bldcfg {
namespace {

using State = ReturningDevice::State;

// A folder standing in for /dev: device files, and by-id links to them.
struct DeviceFolder {
    QTemporaryDir dir;
    // Declared after dir, so dir already exists when this path is built from it.
    QString byId = dir.filePath("by-id");
    DeviceFolder() { QDir().mkpath(byId); }
    QString Device(const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }
    QString Link(const QString& name, const QString& device) {
        const QString link = QDir(byId).filePath(name);
        // QFile::link will not replace an existing entry, so a link left by an earlier case is
        // removed first.
        QFile::remove(link);
        EXPECT_TRUE(QFile::link(device, link));
        return link;
    }
};

TEST(ReturningDevice, ByIdLinkNamesTheAdapterOfADevice) {
    DeviceFolder dev;
    const QString usb0 = dev.Device("ttyUSB0"), usb1 = dev.Device("ttyUSB1");
    const QString ftdi = dev.Link("usb-FTDI_FT232R_A50285BI-if00-port0", usb1);
    EXPECT_EQ(ByIdLinkOf(usb1, dev.byId), ftdi);
    EXPECT_EQ(ByIdLinkOf(usb0, dev.byId), QString()) << "no link leads to it";
    EXPECT_EQ(ByIdLinkOf(dev.dir.filePath("ttyUSB9"), dev.byId), QString()) << "no device";
    EXPECT_EQ(ByIdLinkOf(usb1, dev.dir.filePath("no-such-folder")), QString());
}

// The adapter lost at ttyUSB0: back at its own path or at another, not back, or another device
// at its path. A port the system names no adapter for comes back at its path.
TEST(ReturningDevice, OnlyTheAdapterThatWentAwayIsTaken) {
    DeviceFolder dev;
    const QString usb0 = dev.dir.filePath("ttyUSB0");
    const QString lost = QDir(dev.byId).filePath("usb-FTDI_FT232R_A50285BI-if00-port0");
    struct Case {
        const char* name;
        std::function<void()> arrange;  // what came back
        QString lostById;
        State state;
        QString path;
    };
    const Case cases[] = {
        {"nothing back", [] {}, lost, State::Absent, usb0},
        {"the adapter at its path", [&] { dev.Link("usb-FTDI_FT232R_A50285BI-if00-port0", dev.Device("ttyUSB0")); }, lost,
         State::Back, usb0},
        {"the adapter at another path",
         [&] { dev.Link("usb-FTDI_FT232R_A50285BI-if00-port0", dev.Device("ttyUSB1")); }, lost, State::Back,
         dev.dir.filePath("ttyUSB1")},
        {"another adapter at its path",
         [&] { dev.Link("usb-Prolific_PL2303-if00-port0", dev.Device("ttyUSB0")); }, lost, State::Other, usb0},
        {"a device without a name at its path", [&] { dev.Device("ttyUSB0"); }, lost, State::Other, usb0},
        {"no name, a device at its path", [&] { dev.Device("ttyUSB0"); }, QString(), State::Back, usb0},
        {"no name, nothing back", [] {}, QString(), State::Absent, usb0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every by-id link and both device files are cleared first, so each case sees only what
        // its own arrange puts back.
        for (const QString& name : QDir(dev.byId).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            QFile::remove(QDir(dev.byId).filePath(name));
        QFile::remove(usb0);
        QFile::remove(dev.dir.filePath("ttyUSB1"));
        c.arrange();
        // Existence is checked after arrange, so it reflects what came back; an empty lostById is
        // a port with no adapter name, where any device at the path counts as Back.
        const ReturningDevice device = FindReturningDevice(usb0, QFile::exists(usb0), c.lostById);
        EXPECT_EQ(device.state, c.state);
        EXPECT_EQ(device.path, c.path);
    }
}

}  // namespace
}  // namespace bldcfg
