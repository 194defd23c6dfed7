#pragma once
// The kinds of name a save may be given, made in a scratch folder, and what must be there after
// the save: a regular file or a link's target holding the new contents, or, for anything that is
// not a regular file, the same thing as before and the save refused.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bldcfg::testing {

enum class TargetKind { Regular, Link, LinkToMissing, Fifo, Device, Folder, InReadOnlyFolder };

struct FileTarget {
    const char* name;
    TargetKind kind;
    bool written;  // the save goes through
};

// Root writes into a read-only folder all the same.
inline const std::vector<FileTarget>& FileTargets() {
    static const std::vector<FileTarget> targets = {
        {"Regular", TargetKind::Regular, true},         {"Link", TargetKind::Link, true},
        {"LinkToMissing", TargetKind::LinkToMissing, true}, {"Fifo", TargetKind::Fifo, false},
        {"Device", TargetKind::Device, false},          {"Folder", TargetKind::Folder, false},
        {"InReadOnlyFolder", TargetKind::InReadOnlyFolder, ::geteuid() == 0},
    };
    return targets;
}

inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the target of `kind` in `folder`; the name to save to.
inline std::filesystem::path MakeTarget(TargetKind kind, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path name = folder / "target.esp";
    switch (kind) {
    case TargetKind::Regular:
        std::ofstream(name) << "old";
        break;
    case TargetKind::Link:
        std::ofstream(folder / "real.esp") << "old";
        fs::create_symlink("real.esp", name);
        break;
    case TargetKind::LinkToMissing:
        fs::create_symlink("real.esp", name);
        break;
    case TargetKind::Fifo:
        ::mkfifo(name.c_str(), 0600);
        break;
    case TargetKind::Device:
        return "/dev/null";
    case TargetKind::Folder:
        fs::create_directory(name);
        break;
    case TargetKind::InReadOnlyFolder:
        fs::create_directory(folder / "locked");
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        return folder / "locked" / "target.esp";
    }
    return name;
}

// Lets the scratch folder be removed after a read-only folder was made in it.
inline void Unlock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all, ec);
}

// The file that a save to `name` writes, once links are followed.
inline std::filesystem::path WrittenFile(TargetKind kind, const std::filesystem::path& name) {
    return kind == TargetKind::Link || kind == TargetKind::LinkToMissing ? name.parent_path() / "real.esp" : name;
}

// After the save: links kept, the kinds that are not regular files left as they were.
inline bool KindKept(TargetKind kind, const std::filesystem::path& name) {
    namespace fs = std::filesystem;
    const fs::file_status link = fs::symlink_status(name);
    switch (kind) {
    case TargetKind::Regular: return fs::is_regular_file(link);
    case TargetKind::Link:
    case TargetKind::LinkToMissing: return fs::is_symlink(link);
    case TargetKind::Fifo: return fs::is_fifo(link);
    case TargetKind::Device: return fs::is_character_file(link);
    case TargetKind::Folder: return fs::is_directory(link);
    case TargetKind::InReadOnlyFolder: return true;
    }
    return false;
}

}  // namespace bldcfg::testing
