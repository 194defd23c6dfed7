#pragma once
// The file a monitoring record grows in: opened empty and written at its end with no buffer of
// its own, so that what one write hands to the system is all that can reach the disk, and cut
// back to a length when a write got only part of the way (the disk filled up in the middle of
// it). The tests put a disk that fills up in its place.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace bldcfg {

class RecordFile {
public:
    virtual ~RecordFile() = default;
    // Hands `size` bytes to the system in one go; how many it took, with errno set when not all.
    virtual std::size_t Write(const char* data, std::size_t size) = 0;
    // Cuts the file back to its first `size` bytes; nothing happens where it cannot (a device, a pipe).
    virtual void Truncate(std::uintmax_t size) = 0;
};

// Opens `path` for writing, emptied; null with errno set when it cannot.
using RecordFileOpener = std::function<std::unique_ptr<RecordFile>(const std::filesystem::path& path)>;
std::unique_ptr<RecordFile> OpenRecordFile(const std::filesystem::path& path);

}  // namespace bldcfg
