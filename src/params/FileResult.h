#pragma once
// The outcome of writing or reading a file, with the reason the operator is shown when it failed.

#include <string>

#include "params/OperatorText.h"

namespace bldcfg {

// What went wrong, for a front end that words it in its own language.
enum class FileProblem { None, Missing, Unreadable, WrongLength, NotRegular, DiskFull, System };

struct FileResult {
    bool ok = true;
    // Why it failed, empty on success: the system's words for FileProblem::System, else an
    // OperatorText source.
    std::string reason;
    FileProblem problem = FileProblem::None;
};

FileResult Failed(std::string reason, FileProblem problem = FileProblem::System);
// The reason in the operator's language; the system's words stay as they are.
OperatorText ReasonText(const FileResult& result);
// The system's description of errno `error`; an I/O error where the library left none. A full
// disk is named in the operator's language.
FileResult FailedWithErrno(int error);

}  // namespace bldcfg
