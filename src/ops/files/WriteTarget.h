#pragma once
// Where a file the operator names is written: a name that is a symbolic link is written through
// to the file it points to (which may not exist yet), and the link stays. A file that is saved
// whole (the parameter file, the picture) replaces the old one by a rename, so a device, a pipe,
// a folder or anything else but a regular file is refused: a save never replaces /dev/stdout or
// turns a FIFO into a file. The monitoring record is written into the file as it grows, so it
// may also go to a character device or a pipe (/dev/null, a logger reading a FIFO); a folder, a
// disk or a socket is refused. The window and the command line follow the same rule.

#include <filesystem>

#include "params/FileResult.h"

namespace bldcfg {

struct WriteTarget {
    FileResult result;           // refused, with the reason, or ok
    std::filesystem::path path;  // the regular file to write, existing or not
};

enum class Writing { ReplacesTheFile, StreamsIntoIt };

WriteTarget ResolveWriteTarget(const std::filesystem::path& name, Writing writing = Writing::ReplacesTheFile);

}  // namespace bldcfg
