#pragma once
// Comparing the settings of two images: a parameter file with the driver (diff), and the words
// an upload wrote with what the driver reads back afterwards (verification). Both front ends
// word the differences in units through the parameter table.

#include <cstdint>
#include <vector>

#include "params/ParameterTable.h"
#include "params/Registers.h"

namespace bldcfg {

// The settings whose fields differ, in table order.
std::vector<const ParameterInfo*> DifferingSettings(const ParameterImage& expected, const ParameterImage& actual);

// A register of the upload that reads back other than it was written.
struct UploadMismatch {
    std::uint16_t address;
    Register word;
    // The register's first setting whose field differs; its first setting when only bits that
    // no setting shows differ.
    const ParameterInfo* parameter;
    std::uint16_t written;
    std::uint16_t readBack;
};

// Compares the registers of the upload table, in its order. The two monitoring registers that
// the upload also writes are left out: the driver measures them and never keeps what is written.
std::vector<UploadMismatch> VerifyUpload(const ParameterImage& written, const ParameterImage& readBack);

}  // namespace bldcfg
