#include "ops/files/ParameterFile.h"

#include "ops/files/WriteTarget.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace bldcfg {
namespace fs = std::filesystem;
namespace {

// A name in the target's folder that nothing uses yet, short whatever the target's name.
fs::path UnusedTemporaryPath(const fs::path& target) {
    const fs::path folder = target.parent_path();
    std::error_code ec;
    for (unsigned n = 0;; ++n) {
        fs::path candidate = folder / (".esp-save-" + std::to_string(n) + ".tmp");
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

FileResult WriteWhole(const fs::path& path, const ParameterFileBytes& bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return FailedWithErrno(errno);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) return FailedWithErrno(errno);
    return {};
}

}  // namespace

ParameterFileBytes FileBytesOf(const ParameterImage& image) {
    ParameterFileBytes bytes{};
    for (std::size_t i = 0; i < BlockWords; ++i) {
        bytes[2 * i] = static_cast<char>(image[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(image[i] >> 8);
    }
    return bytes;
}

ParameterImage ImageOf(const ParameterFileBytes& bytes) {
    ParameterImage image{};
    for (std::size_t i = 0; i < BlockWords; ++i)
        image[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                              static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return image;
}

// A link is saved through: the file it points to is replaced, the link stays.
FileResult SaveParameterFile(const fs::path& name, const ParameterImage& image) {
    const WriteTarget target = ResolveWriteTarget(name);
    if (!target.result.ok) return target.result;
    const fs::path& path = target.path;
    const ParameterFileBytes bytes = FileBytesOf(image);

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
    FileResult written = WriteWhole(temporary, bytes);
    if (written.ok) {
        if (fs::exists(existing)) fs::permissions(temporary, existing.permissions(), ec);  // keep its access rights
        fs::rename(temporary, path, ec);
        if (!ec) return written;
        written = Failed(ec.message());
    }
    fs::remove(temporary, ec);
    return written;
}

FileResult LoadParameterFile(const fs::path& filename, ParameterImage& image) {
    static const char* const CannotOpen = QT_TRANSLATE_NOOP("OperatorText", "无法打开文件");

    std::error_code ec;
    const fs::file_status status = fs::status(filename, ec);
    static const char* const Missing = QT_TRANSLATE_NOOP("OperatorText", "文件不存在");
    if (status.type() == fs::file_type::not_found) return Failed(Missing, FileProblem::Missing);
    // Only a regular file: opening a pipe or a device could block or never end. The window says
    // of a folder what it says of a missing file.
    if (fs::is_directory(status)) return Failed(Missing, FileProblem::NotRegular);
    if (ec) return Failed(CannotOpen, FileProblem::Unreadable);
    if (!fs::is_regular_file(status)) return Failed(CannotOpen, FileProblem::NotRegular);

    std::ifstream in(filename, std::ios::binary);
    if (!in) return Failed(CannotOpen, FileProblem::Unreadable);
    in.seekg(0, std::ios::end);
    if (in.tellg() != static_cast<std::streamoff>(ParameterFileLength)) return Failed(QT_TRANSLATE_NOOP("OperatorText", "文件长度不是64字节"), FileProblem::WrongLength);
    in.seekg(0);
    ParameterFileBytes bytes{};
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Failed(CannotOpen, FileProblem::Unreadable);
    image = ImageOf(bytes);
    return {};
}

}  // namespace bldcfg
