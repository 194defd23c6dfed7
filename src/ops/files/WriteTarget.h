#pragma once
// Where a file the operator names is written: a name that is a symbolic link is written through
// to the file it points to (which may not exist yet), and the link stays; a name that is a
// device, a pipe, a folder or anything else but a regular file is refused, so that a save never
// replaces /dev/stdout or turns a FIFO into a file, and a record never pours into a disk. The
// parameter file, the monitoring record and the saved picture follow this rule, in the window and
// on the command line.

#include <filesystem>

#include "params/FileResult.h"

namespace bldcfg {

struct WriteTarget {
    FileResult result;           // refused, with the reason, or ok
    std::filesystem::path path;  // the regular file to write, existing or not
};

WriteTarget ResolveWriteTarget(const std::filesystem::path& name);

}  // namespace bldcfg
