/*
 * Builds failed file results and renders their reasons: system reasons stay plain, other reasons
 * are looked up as translation sources.
 */
#include "params/FileResult.h"

#include <cerrno>
#include <system_error>

namespace bldcfg {

FileResult Failed(std::string reason, FileProblem problem) { return {false, std::move(reason), problem}; }

OperatorText ReasonText(const FileResult& result) {
    return result.problem == FileProblem::System ? OperatorText::Plain(result.reason) : OperatorText(result.reason.c_str());
}

FileResult FailedWithErrno(int error) {
    if (error == ENOSPC) return Failed(QT_TRANSLATE_NOOP("OperatorText", "磁盘已满"), FileProblem::DiskFull);
    // errno 0 is reported as EIO.
    return Failed(std::error_code(error != 0 ? error : EIO, std::generic_category()).message());
}

}  // namespace bldcfg
