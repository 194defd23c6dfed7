#pragma once
// libmodbus as an independent Modbus RTU slave with the driver's register block.

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "params/Registers.h"

namespace bldcfg::testing {

// libmodbus serving holding registers 0x8000 to 0x801F as slave 1 on a thread of its own, its
// port at `baud`.
class LibmodbusSlave {
public:
    explicit LibmodbusSlave(const std::string& device, unsigned baud = 115200)
        : mapping_(modbus_mapping_new_start_address(0, 0, 0, 0, BlockStart, BlockWords, 0, 0)),
          context_(modbus_new_rtu(device.c_str(), static_cast<int>(baud), 'N', 8, 1)) {
        if (mapping_ == nullptr || context_ == nullptr || modbus_set_slave(context_, 1) != 0) return;
        // The serving loop looks at the stop flag whenever no request has come for this long.
        modbus_set_indication_timeout(context_, 0, 50000);
        if (modbus_connect(context_) != 0) return;
        connected_ = true;
        server_ = std::thread(&LibmodbusSlave::Serve, this);
    }
    ~LibmodbusSlave() {
        stopping_ = true;
        if (server_.joinable()) server_.join();
        if (connected_) modbus_close(context_);
        if (context_ != nullptr) modbus_free(context_);
        if (mapping_ != nullptr) modbus_mapping_free(mapping_);
    }
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    bool IsServing() const { return server_.joinable(); }

    ParameterImage Registers() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        ParameterImage words{};
        std::copy(mapping_->tab_registers, mapping_->tab_registers + BlockWords, words.begin());
        return words;
    }
    void SetRegisters(const ParameterImage& words) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::copy(words.begin(), words.end(), mapping_->tab_registers);
    }

private:
    void Serve() {
        std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stopping_) {
            // -1: no request within the indication timeout, or a damaged one; 0: another slave's.
            const int length = modbus_receive(context_, request);
            if (length <= 0) continue;
            const std::lock_guard<std::mutex> lock(mutex_);
            modbus_reply(context_, request, length, mapping_);
        }
    }

    modbus_mapping_t* mapping_;
    modbus_t* context_;
    bool connected_ = false;
    mutable std::mutex mutex_;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};

}  // namespace bldcfg::testing
