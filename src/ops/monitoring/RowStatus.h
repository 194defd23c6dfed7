#pragma once
// What a row of the monitoring record stands for: a good sample; a read the driver did not answer,
// answered damaged (a bad CRC, a wrong byte count, a reply cut short) or refused with an exception
// code; or the line back after its device went away. The status line counts the reads by it.

#include <cstdint>
#include <string>

#include "modbus/Transaction.h"

namespace bldcfg {

struct RowStatus {
    enum class Kind : std::uint8_t { Ok, NoReply, Damaged, Exception, Reconnected };
    Kind kind = Kind::Ok;
    std::uint8_t exceptionCode = 0;  // of an exception reply

    bool operator==(const RowStatus& other) const {
        return kind == other.kind && exceptionCode == other.exceptionCode;
    }
};

// How a read ended. Bytes that came without making a whole reply are a damaged reply: the driver
// is answering.
RowStatus StatusOfRead(const Outcome& outcome);

// The record's status column: "ok", "no-reply", "damaged", "exception-02", "reconnected".
std::string StatusColumnText(const RowStatus& status);

}  // namespace bldcfg
