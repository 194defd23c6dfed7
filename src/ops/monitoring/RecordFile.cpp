/*
 * Backs RecordFile with a stdio stream opened in binary write mode, which empties any existing
 * file, with buffering turned off; Truncate resizes the file by its path rather than through the
 * stream.
 */
#include "ops/monitoring/RecordFile.h"

#include <cstdio>

namespace bldcfg {
namespace {

class UnbufferedFile : public RecordFile {
public:
    UnbufferedFile(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {
        // setvbuf has to come before any other operation on the stream; with _IONBF the stream
        // holds none of the bytes fwrite is given.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~UnbufferedFile() override { std::fclose(file_); }
    UnbufferedFile(const UnbufferedFile&) = delete;
    UnbufferedFile& operator=(const UnbufferedFile&) = delete;

    std::size_t Write(const char* data, std::size_t size) override { return std::fwrite(data, 1, size, file_); }
    void Truncate(std::uintmax_t size) override {
        std::error_code ignored;
        // The error is dropped, so a file that cannot be resized is left as it is.
        std::filesystem::resize_file(path_, size, ignored);
    }

private:
    std::FILE* file_;
    const std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<RecordFile> OpenRecordFile(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    return std::make_unique<UnbufferedFile>(file, path);
}

}  // namespace bldcfg
