#pragma once
// The outcome of writing or reading a file, with the reason the operator is shown when it failed.

#include <string>

namespace bldcfg {

// What went wrong, for a front end that words it in its own language.
enum class FileProblem { None, Missing, Unreadable, WrongLength, System };

struct FileResult {
    bool ok = true;
    std::string reason;  // why it failed; empty on success
    FileProblem problem = FileProblem::None;
};

FileResult Failed(std::string reason, FileProblem problem = FileProblem::System);
// The system's description of errno `error`; an I/O error where the library left none.
FileResult FailedWithErrno(int error);

}  // namespace bldcfg
