/*
 * Converts between the image and the 64-byte little-endian file and does the file input and
 * output. Saving serializes the image with FileBytesOf and hands the bytes to SaveWholeFile.
 * Loading checks the path's type and the file's length, reads the whole file, and only then
 * replaces the image through ImageOf, so every failure returns before the image is touched.
 */
#include "ops/files/ParameterFile.h"

#include "ops/files/WholeFileSave.h"

#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

namespace bldcfg {
namespace fs = std::filesystem;

ParameterFileBytes FileBytesOf(const ParameterImage& image) {
    ParameterFileBytes bytes{};
    for (std::size_t i = 0; i < BlockWords; ++i) {
        // Low byte first: a word of 0x1234 becomes byte 0x34, then byte 0x12.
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

FileResult SaveParameterFile(const fs::path& name, const ParameterImage& image) {
    const ParameterFileBytes bytes = FileBytesOf(image);
    return SaveWholeFile(name, std::string_view(bytes.data(), bytes.size()));
}

FileResult LoadParameterFile(const fs::path& filename, ParameterImage& image) {
    static const char* const CannotOpen = QT_TRANSLATE_NOOP("OperatorText", "无法打开文件");

    std::error_code ec;
    const fs::file_status status = fs::status(filename, ec);
    static const char* const Missing = QT_TRANSLATE_NOOP("OperatorText", "文件不存在");
    // The type checks come before the error code, so a missing path or a folder gets "文件不存在"
    // rather than "无法打开文件".
    if (status.type() == fs::file_type::not_found) return Failed(Missing, FileProblem::Missing);
    // Only a regular file: opening a pipe or a device could block or never end. The window says
    // of a folder what it says of a missing file.
    if (fs::is_directory(status)) return Failed(Missing, FileProblem::NotRegular);
    if (ec) return Failed(CannotOpen, FileProblem::Unreadable);
    if (!fs::is_regular_file(status)) return Failed(CannotOpen, FileProblem::NotRegular);

    std::ifstream in(filename, std::ios::binary);
    if (!in) return Failed(CannotOpen, FileProblem::Unreadable);
    in.seekg(0, std::ios::end);
    // Any length other than exactly 64 bytes, such as 63 or 65, is refused before a byte is read.
    if (in.tellg() != static_cast<std::streamoff>(ParameterFileLength)) return Failed(QT_TRANSLATE_NOOP("OperatorText", "文件长度不是64字节"), FileProblem::WrongLength);
    in.seekg(0);
    ParameterFileBytes bytes{};
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Failed(CannotOpen, FileProblem::Unreadable);
    // The image is replaced only here, after the full read has succeeded.
    image = ImageOf(bytes);
    return {};
}

}  // namespace bldcfg
