/*
 * Builds every part of the core over one parameter image and one Modbus master, and routes the
 * port's received bytes to the driver search while it runs, otherwise to the master. Members are
 * built in declaration order, image first, so each part's references point at members already
 * constructed.
 */
#include "ops/DriverCore.h"

namespace bldcfg {

DriverCore::DriverCore(const CoreSeams& seams, std::size_t sampleCapacity, SteadyClock steadyNow, WallClock wallNow)
    : master(seams.line, seams.lineTimer, steadyNow),
      link(master, image, seams.view),
      commands(link, image, seams.view),
      entry(link, image, seams.view),
      upload(link, image, seams.view),
      recovery(master),
      search(seams.line, seams.searchTimer, seams.view),
      stepTest(link, steadyNow, wallNow),
      samples(sampleCapacity),
      recorder(seams.recordFlushTimer),
      monitor(link, image, seams.monitorWaitTimer, std::move(steadyNow), std::move(wallNow)) {
    commands.wholeSearchTime = [this] { return search.plan.SilentLineTime(); };
}

void DriverCore::UseDriver(std::uint8_t address, unsigned baud) {
    master.SetSlaveAddress(address);
    master.SetBaudRate(baud);
}

// Only one reader gets each batch of bytes: what arrives while the search runs never reaches the
// master.
void DriverCore::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    if (search.Running())
        search.scan.ReceiveBytes(bytes, length);
    else
        master.ReceiveBytes(bytes, length);
}

}  // namespace bldcfg
