#pragma once
// The outcome of writing or reading a file, with the reason the operator is shown when it failed.

#include <string>

namespace bldcfg {

struct FileResult {
    bool ok = true;
    std::string reason;  // why it failed; empty on success
};

FileResult Failed(std::string reason);
// The system's description of errno `error`; an I/O error where the library left none.
FileResult FailedWithErrno(int error);

}  // namespace bldcfg
