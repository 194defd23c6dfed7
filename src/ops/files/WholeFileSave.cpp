#include "ops/files/WholeFileSave.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "ops/files/WriteTarget.h"

namespace bldcfg {
namespace fs = std::filesystem;
namespace {

// A name in the target's folder that nothing uses yet, short whatever the target's name.
fs::path UnusedTemporaryPath(const fs::path& target) {
    const fs::path folder = target.parent_path();
    std::error_code ec;
    for (unsigned n = 0;; ++n) {
        fs::path candidate = folder / (".save-" + std::to_string(n) + ".tmp");
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

FileResult WriteBytes(const fs::path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return FailedWithErrno(errno);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) return FailedWithErrno(errno);
    return {};
}

}  // namespace

FileResult SaveWholeFile(const fs::path& name, std::string_view bytes) {
    const WriteTarget target = ResolveWriteTarget(name);
    if (!target.result.ok) return target.result;
    const fs::path& path = target.path;

    std::error_code ec;
    const fs::file_status existing = fs::status(path, ec);
    if (fs::exists(existing)) {
        // A file that may not be written (read-only, a folder) stays as it is, as it would
        // had it been written in place.
        errno = 0;
        std::fstream probe(path, std::ios::in | std::ios::out | std::ios::binary);
        if (!probe) return FailedWithErrno(errno);
    }

    const fs::path temporary = UnusedTemporaryPath(path);
    FileResult written = WriteBytes(temporary, bytes);
    if (written.ok) {
        if (fs::exists(existing)) fs::permissions(temporary, existing.permissions(), ec);  // keep its access rights
        fs::rename(temporary, path, ec);
        if (!ec) return written;
        written = Failed(ec.message());
    }
    fs::remove(temporary, ec);
    return written;
}

}  // namespace bldcfg
