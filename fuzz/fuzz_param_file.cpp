// The parameter file loader under arbitrary file contents. Only a file of exactly 64 bytes may
// reach the image, as its 32 words least significant byte first; anything else leaves the image
// as it was. An accepted image saved again gives back the same 64 bytes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "ops/files/ParameterFile.h"

namespace bldcfg {
namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A folder of this process's own, in memory where the system offers it. libFuzzer ends the
// process without running exit handlers, so each input removes what it made.
class WorkFolder {
public:
    WorkFolder() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("bldcfg-fuzz-param-file-" + std::to_string(getpid()));
        fs::create_directories(path_);
    }
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(static_cast<bool>(out.flush()));
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ParameterImage StartImage() {
    ParameterImage image{};
    for (std::size_t i = 0; i < BlockWords; ++i) image[i] = static_cast<std::uint16_t>(0xA5A5 ^ (i * 0x0101));
    return image;
}

}  // namespace
}  // namespace bldcfg

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bldcfg;
    const WorkFolder folder;
    const fs::path file = folder / "input.esp";
    WriteFile(file, data, size);

    const ParameterImage before = StartImage();
    ParameterImage image = before;
    const FileResult loaded = LoadParameterFile(file, image);
    if (size != ParameterFileLength) {
        Require(!loaded.ok && !loaded.reason.empty());
        Require(image == before);
        return 0;
    }
    Require(loaded.ok);
    for (std::size_t i = 0; i < BlockWords; ++i)
        Require(image[i] == static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8));

    const fs::path saved = folder / "saved.esp";
    Require(SaveParameterFile(saved, image).ok);
    Require(ReadFile(saved) == std::vector<std::uint8_t>(data, data + size));
    return 0;
}
