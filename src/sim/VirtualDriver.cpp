/*
 * Makes the register model, then starts the pseudo-terminal server on it. model_ is declared
 * before server_, so the model exists before the server is handed it.
 */
#include "sim/VirtualDriver.h"

namespace bldcfg {

VirtualDriver::VirtualDriver(const VirtualDriverOptions& options)
    : model_(options.driver), server_(model_, options.line) {
    server_.Start();
}

const std::string& VirtualDriver::PortName() const {
    // An empty link path means no link was asked for, so the device path is used.
    return server_.LinkPath().empty() ? server_.DevicePath() : server_.LinkPath();
}

}  // namespace bldcfg
