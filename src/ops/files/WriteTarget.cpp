#include "ops/files/WriteTarget.h"

namespace bldcfg {
namespace fs = std::filesystem;

namespace {

constexpr int MostLinksFollowed = 40;  // as the system follows them

}  // namespace

// A link is followed by hand: one whose target does not exist yet names the file to create.
WriteTarget ResolveWriteTarget(const fs::path& name) {
    std::error_code ec;
    fs::path path = name;
    for (int links = 0; links < MostLinksFollowed && fs::is_symlink(fs::symlink_status(path, ec)); ++links) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    path = fs::weakly_canonical(path, ec);
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return {Failed(QT_TRANSLATE_NOOP("OperatorText", "这是一个文件夹，不是文件"), FileProblem::NotRegular), path};
    if (fs::exists(status) && !fs::is_regular_file(status))
        return {Failed(QT_TRANSLATE_NOOP("OperatorText", "这不是普通文件（设备、管道或套接字），不能写入"), FileProblem::NotRegular), path};
    return {{}, path};
}

}  // namespace bldcfg
