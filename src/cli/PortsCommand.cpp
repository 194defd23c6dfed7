// ports: the serial ports the system reports.

#include <QJsonArray>

#include "cli/CommandContext.h"
#include "serial/PortList.h"

namespace bldcfg {
namespace {

// The id is four lower-case hex digits, so 0x1a2b gives "1a2b". An unknown id gives an empty
// string, which PortJson then leaves out.
QString UsbId(bool known, quint16 id) { return known ? QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')) : QString(); }

QJsonObject PortJson(const QSerialPortInfo& port) {
    QJsonObject object{{"name", port.portName()}, {"location", port.systemLocation()}};
    // Only what the system knows.
    const std::pair<const char*, QString> details[] = {
        {"description", port.description()},
        {"manufacturer", port.manufacturer()},
        {"serial-number", port.serialNumber()},
        {"vendor-id", UsbId(port.hasVendorIdentifier(), port.vendorIdentifier())},
        {"product-id", UsbId(port.hasProductIdentifier(), port.productIdentifier())},
    };
    // Empty values are skipped, so a missing key means the system reported nothing for it.
    for (const auto& [key, value] : details)
        if (!value.isEmpty()) object.insert(QLatin1String(key), value);
    return object;
}

}  // namespace

ExitCode RunPorts(CommandContext& context) {
    const QList<QSerialPortInfo> ports = AvailablePorts();
    // JSON mode writes one document holding every port; text mode writes one name per line and
    // nothing at all when no port is found.
    if (context.out.Json()) {
        QJsonArray list;
        for (const QSerialPortInfo& port : ports) list.append(PortJson(port));
        context.out.Document({{"ports", list}});
    } else {
        for (const QSerialPortInfo& port : ports) context.out.Line(port.portName());
    }
    return ExitCode::Success;
}

}  // namespace bldcfg
