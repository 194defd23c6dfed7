/*
 * Maps how a transaction ended onto a record row status, and a status onto its column text.
 */
#include "ops/monitoring/RowStatus.h"

namespace bldcfg {

RowStatus StatusOfRead(const Outcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Reply:
        return {};
    case OutcomeKind::Damaged:
        return {RowStatus::Kind::Damaged};
    case OutcomeKind::Exception:
        return {RowStatus::Kind::Exception, outcome.exceptionCode};
    case OutcomeKind::NoReply:
    case OutcomeKind::NotSent:
    case OutcomeKind::LineLost:
        break;
    }
    // No reply, a request never sent and a lost line share one rule: any byte heard means the
    // driver is answering, so the row is Damaged, otherwise NoReply.
    return {outcome.heardBytes ? RowStatus::Kind::Damaged : RowStatus::Kind::NoReply};
}

std::string StatusColumnText(const RowStatus& status) {
    switch (status.kind) {
    case RowStatus::Kind::Ok:
        return "ok";
    case RowStatus::Kind::NoReply:
        return "no-reply";
    case RowStatus::Kind::Damaged:
        return "damaged";
    case RowStatus::Kind::Exception: {
        static const char digits[] = "0123456789ABCDEF";
        // The code is written as two uppercase hex digits: code 2 gives "exception-02", 0x1A gives
        // "exception-1A".
        return std::string("exception-") + digits[status.exceptionCode >> 4] + digits[status.exceptionCode & 0xF];
    }
    case RowStatus::Kind::Reconnected:
        return "reconnected";
    }
    // Reached only for a kind outside the enumerators, which gets an empty column.
    return {};
}

}  // namespace bldcfg
