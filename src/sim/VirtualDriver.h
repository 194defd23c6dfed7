#pragma once
// The virtual driver in one object: a RegisterModel served on a pseudo-terminal from the moment
// it is made until it is destroyed. The program's simulation mode opens DevicePath() as its port.

#include <string>

#include "sim/PtyServer.h"
#include "sim/RegisterModel.h"

namespace bldcfg {

struct VirtualDriverOptions {
    DriverOptions driver;
    PtyOptions line;
};

class VirtualDriver {
public:
    // Throws StateFileError, std::system_error or std::runtime_error when it cannot start.
    explicit VirtualDriver(const VirtualDriverOptions& options = {});
    ~VirtualDriver() = default;  // the server stops and the device goes first
    VirtualDriver(const VirtualDriver&) = delete;
    VirtualDriver& operator=(const VirtualDriver&) = delete;

    const std::string& DevicePath() const { return server_.DevicePath(); }
    // The path clients should use: the link when one was asked for, else the device.
    const std::string& PortName() const;
    RegisterModel& Model() { return model_; }
    PtyServer& Server() { return server_; }

private:
    RegisterModel model_;
    PtyServer server_;
};

}  // namespace bldcfg
