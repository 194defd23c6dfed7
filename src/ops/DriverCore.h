#pragma once
// The core of a front end, free of Qt: the parameter image, the Modbus master over the line, the
// operations on them, the monitor with its sample ring and recorder, the recovery of a port whose
// device went away, and the driver search. The window and the command line each own one, on
// their own implementations of the seams; the received bytes and the timers' expiries come in
// here.

#include <chrono>
#include <cstdint>
#include <functional>

#include "modbus/ModbusMaster.h"
#include "modbus/Seams.h"
#include "modbus/SingleShotTimer.h"
#include "ops/ConnectionRecovery.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/commands/DriveCommands.h"
#include "ops/search/DriverSearch.h"
#include "ops/OperatorLink.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/files/ParameterUpload.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/SampleRing.h"
#include "ops/tuning/StepTest.h"
#include "params/Registers.h"

namespace bldcfg {

// What the core works through.
struct CoreSeams {
    SerialLine& line;
    LineTimer& lineTimer;
    ReplyTimer& searchTimer;           // the driver search's own
    SingleShotTimer& monitorWaitTimer;  // between the monitor's reads
    SingleShotTimer& recordFlushTimer;  // the recorder's, once a second
    OperatorView& view;
};

class DriverCore {
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    explicit DriverCore(const CoreSeams& seams, std::size_t sampleCapacity = SampleRing::OneHourAtFullRate,
                        SteadyClock steadyNow = std::chrono::steady_clock::now,
                        WallClock wallNow = std::chrono::system_clock::now);
    DriverCore(const DriverCore&) = delete;
    DriverCore& operator=(const DriverCore&) = delete;

    // The driver on the line: its slave address and the port's baud rate.
    void UseDriver(std::uint8_t address, unsigned baud);

    // The port's received bytes: the search's while it runs, else the master's.
    void ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    void LineTimerExpired() { master.TimerExpired(); }
    void SearchTimerExpired() { search.scan.ReplyTimerExpired(); }
    void MonitorWaitExpired() { monitor.WaitTimerExpired(); }
    void RecordFlushExpired() { recorder.FlushTimerExpired(); }

    ParameterImage image{};
    ModbusMaster master;
    OperatorLink link;
    DriveCommands commands;
    ParameterEntry entry;
    ParameterUpload upload;
    ConnectionRecovery recovery;
    DriverSearch search;
    StepTest stepTest;
    SampleRing samples;
    CsvRecorder recorder;
    PollSchedule monitor;
};

}  // namespace bldcfg
