#include "ops/files/WriteTarget.h"

namespace bldcfg {
namespace fs = std::filesystem;

WriteTarget ResolveWriteTarget(const fs::path& name) {
    std::error_code ec;
    fs::path path = name;
    if (fs::is_symlink(fs::symlink_status(name, ec))) {
        const fs::path target = fs::weakly_canonical(name, ec);
        if (!ec) path = target;
    }
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return {Failed(QT_TRANSLATE_NOOP("OperatorText", "这是一个文件夹，不是文件"), FileProblem::NotRegular), path};
    if (fs::exists(status) && !fs::is_regular_file(status))
        return {Failed(QT_TRANSLATE_NOOP("OperatorText", "这不是普通文件（设备、管道或套接字），不能写入"), FileProblem::NotRegular), path};
    return {{}, path};
}

}  // namespace bldcfg
