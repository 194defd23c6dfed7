#pragma once
// Saving a file whole: the bytes go to a temporary file beside it, which then replaces it by a
// rename, so that a failed save leaves the old file as it was. The name goes through
// ResolveWriteTarget first: a link is saved through (the file it points to is replaced, the
// link stays), and a device, a pipe or a folder is refused.

#include <filesystem>
#include <string_view>

#include "params/FileResult.h"

namespace bldcfg {

FileResult SaveWholeFile(const std::filesystem::path& name, std::string_view bytes);

}  // namespace bldcfg
