#pragma once
// The parameter file: the 32 words of the image in register order, each least significant byte
// first, exactly 64 bytes, no header.

#include <array>
#include <cstddef>
#include <filesystem>

#include "params/FileResult.h"
#include "params/Registers.h"

namespace bldcfg {

constexpr std::size_t ParameterFileLength = 2 * BlockWords;
using ParameterFileBytes = std::array<char, ParameterFileLength>;

ParameterFileBytes FileBytesOf(const ParameterImage& image);
ParameterImage ImageOf(const ParameterFileBytes& bytes);

// Writes a temporary file beside the target and renames it over the target, so a failed save
// leaves the previous file as it was; to a link's target through the link (WriteTarget), and
// never over anything but a regular file. The reason is the system's description of the failure.
FileResult SaveParameterFile(const std::filesystem::path& path, const ParameterImage& image);

// Replaces the whole image with a 64-byte file. Otherwise the image is untouched and the reason
// is "文件不存在" (also for a folder), "无法打开文件" or "文件长度不是64字节".
FileResult LoadParameterFile(const std::filesystem::path& filename, ParameterImage& image);

}  // namespace bldcfg
