#pragma once
// The operator's side of the master on the fake line with slave address 1, the driver's replies
// to its requests, and a scratch folder for parameter files.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fakes/Fakes.h"
#include "fakes/MasterRig.h"
#include "ops/OperatorLink.h"

namespace bldcfg::testing {

// The single-register write to slave 1, which is also the driver's echo of it.
inline Bytes WriteFrame(std::uint16_t address, std::uint16_t value) {
    Bytes frame = {0x01, 0x06, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 0, 0};
    AppendCrc(frame.data(), 6);
    return frame;
}

// The driver's reply to the read of the block from slave 1, holding `words`.
inline Bytes ReadReply(const ParameterImage& words) {
    Bytes frame = {0x01, 0x03, 0x40};
    for (std::uint16_t word : words) {
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// The driver's reply to `request`, a read from slave 1 of any span of the block, from `words`.
inline Bytes ReadReply(const ParameterImage& words, const Bytes& request) {
    const std::size_t first = static_cast<std::size_t>((request[2] << 8 | request[3]) - BlockStart);
    const std::size_t count = static_cast<std::size_t>(request[4] << 8 | request[5]);
    Bytes frame = {0x01, 0x03, static_cast<std::uint8_t>(2 * count)};
    for (std::size_t i = first; i < first + count; ++i) {
        frame.push_back(static_cast<std::uint8_t>(words.at(i) >> 8));
        frame.push_back(static_cast<std::uint8_t>(words.at(i) & 0xFF));
    }
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// The operator's side of the master on the fake line, with the image and the view.
struct LineRig : MasterRig {
    ParameterImage image{};
    FakeView view;
    OperatorLink link{master, image, view};

    void Echo() {
        ASSERT_FALSE(line.sent.empty());
        EchoLast();
    }
};

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        path = std::filesystem::temp_directory_path() / ("bldcfg-ops-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path),
                                                      std::filesystem::directory_iterator()));
    }
};

inline Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bldcfg::testing
