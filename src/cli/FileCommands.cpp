// download, upload and diff: parameter files against the driver.

#include <QJsonArray>

#include <filesystem>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/CommandContext.h"
#include "cli/DriveControl.h"
#include "cli/Progress.h"
#include "cli/FailureText.h"
#include "cli/ValueReport.h"
#include "ops/commands/DriveCommands.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/WriteTarget.h"
#include "ops/files/ParameterUpload.h"
#include "ops/files/SettingsComparison.h"

namespace bldcfg {
namespace {

// The path is built from the UTF-16 form of the name, so it does not pass through a narrow local
// encoding.
std::filesystem::path PathOf(const QString& name) { return std::filesystem::path(name.toStdU16String()); }

// Every file failure ends the command with FileError, worded as "cannot load NAME: reason" or
// "cannot save NAME: reason".
[[noreturn]] void FileFailed(const QString& what, const QString& name, const FileResult& result) {
    throw CliError(ExitCode::FileError, QStringLiteral("cannot %1 %2: %3").arg(what, name, QString::fromStdString(FileFailureText(result))).toStdString());
}

// "-" stands for standard input: the 64 bytes of a parameter file and nothing more.
ParameterImage LoadFile(const QString& name) {
    // Standard input is read to its end. Any other length, whether shorter or longer, fails with
    // WrongLength and an empty reason. Because that check comes first, the copy below always fills
    // the fixed array exactly and never runs past it.
    if (name == QLatin1String("-")) {
        const std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        if (bytes.size() != ParameterFileLength)
            FileFailed(QStringLiteral("load"), QStringLiteral("standard input"), Failed("", FileProblem::WrongLength));
        ParameterFileBytes file{};
        std::copy(bytes.begin(), bytes.end(), file.begin());
        return ImageOf(file);
    }
    ParameterImage image{};
    // On failure the partly filled image is never returned, because FileFailed throws.
    const FileResult loaded = LoadParameterFile(PathOf(name), image);
    if (!loaded.ok) FileFailed(QStringLiteral("load"), name, loaded);
    return image;
}

QString Name(const ParameterInfo& p) { return QString::fromLatin1(p.name); }

// "upload interrupted: 5/24 written, stopped at accel-time (0x8012): " and what happened.
[[noreturn]] void UploadInterrupted(CliDriver& driver, const OperationResult& result) {
    // writesEchoed counts the writes the driver echoed, so it is also the index of the entry that
    // failed. With 5 echoed, the entry at index 5 (the sixth write) is named. The caller calls
    // this only when writesEchoed is below the table size, which keeps the index in range.
    const UploadEntry& stoppedAt = UploadTable[static_cast<std::size_t>(result.writesEchoed)];
    throw CliError(ExitCode::NoReply, QStringLiteral("upload interrupted: %1/%2 written, stopped at %3 (%4): %5")
                                          .arg(result.writesEchoed)
                                          .arg(UploadTable.size())
                                          .arg(Name(*FirstParameterIn(stoppedAt.word)), HexWord(stoppedAt.address),
                                               QString::fromStdString(driver.FailureOf(result)))
                                          .toStdString());
}


}  // namespace

// "-" stands for standard output, which then holds the file's 64 bytes and nothing else.
ExitCode RunDownload(CommandContext& context) {
    // This expects the command line to hold at least one argument, the file name.
    const QString name = context.line.arguments.front();
    const bool toStdout = name == QLatin1String("-");
    if (!toStdout) {  // a target that may not be written fails before the driver is touched
        const WriteTarget target = ResolveWriteTarget(PathOf(name));
        if (!target.result.ok) FileFailed(QStringLiteral("save"), name, target.result);
    }
    // The block is read only after the target check, so a bad path never costs a driver exchange.
    const ParameterImage& image = context.Driver().ReadBlock();
    // Standard output gets only the raw bytes, with no line end and no confirmation, so a redirect
    // yields a valid 64-byte file.
    if (toStdout) {
        const ParameterFileBytes bytes = FileBytesOf(image);
        context.out.Bytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return ExitCode::Success;
    }
    const FileResult saved = SaveParameterFile(PathOf(name), image);
    if (!saved.ok) FileFailed(QStringLiteral("save"), name, saved);
    // JSON mode prints a document; text mode prints a confirmation, which --quiet suppresses.
    if (context.out.Json())
        context.out.Document({{"file", name}, {"saved", true}});
    else
        context.out.Confirm(QStringLiteral("saved the driver's registers to %1").arg(name));
    return ExitCode::Success;
}

ExitCode RunUpload(CommandContext& context) {
    const QString name = context.line.arguments.front();
    const ParameterImage file = LoadFile(name);  // a bad file fails before the driver is touched
    UploadOptions options;
    options.verify = context.line.IsSet("verify");
    options.save = context.line.IsSet("save-eeprom");
    options.force = context.line.IsSet("force");
    CliDriver& driver = context.Driver();
    const int count = static_cast<int>(UploadTable.size());
    Progress progress(QStringLiteral("upload"), count, context.out.Quiet());
    ParameterUpload& upload = driver.Core().upload;
    // The callback captures locals by reference and is cleared right after Run, so the driver
    // never calls into a destroyed Progress.
    driver.onProgress = [&] { progress.Show(upload.uploadIndex); };
    const OperationResult result =
        driver.Run([&](OperationEnd end) { upload.Upload(file, options, driver.Retries(), std::move(end)); });
    driver.onProgress = nullptr;
    // This ends the progress line on stderr before any error or result text follows, so that text
    // starts on a fresh line.
    progress.Break();
    // If fewer writes were echoed than the table holds, the upload stopped midway and names its
    // entry. If every write was echoed, the failure came later, in the verify read or the save,
    // and gets the generic no-reply error.
    if (result.end == OperationResult::End::NoGoodReply) {
        if (result.writesEchoed < count) UploadInterrupted(driver, result);
        throw driver.NoReplyError(result);
    }
    // A save refused on a running drive is known before the first write.
    if (result.end == OperationResult::End::Refused) RefuseSaveWhileRunning();

    // The document is built in both modes but printed only in JSON mode.
    QJsonObject document{{"file", name}, {"uploaded", count}};
    context.out.Confirm(QStringLiteral("uploaded %1 registers from %2").arg(count).arg(name));
    if (options.verify) {
        ReportMismatches(context.out, result.mismatches, document);
        document.insert(QStringLiteral("verified"), result.mismatches.empty());
        // On a mismatch the result is reported as not saved and the command exits with Mismatch.
        // In JSON mode the document goes out before the warning on stderr.
        if (!result.mismatches.empty()) {
            document.insert(QStringLiteral("saved"), false);
            if (context.out.Json()) context.out.Document(document);
            Output::Warn(QStringLiteral("verify failed: %1 register(s) read back other than written%2")
                             .arg(result.mismatches.size())
                             .arg(options.save ? QStringLiteral("; not saved to EEPROM") : QString()));
            return ExitCode::Mismatch;
        }
        context.out.Confirm(QStringLiteral("verified: the driver holds the file's settings"));
    }
    document.insert(QStringLiteral("saved"), result.saved);
    if (result.saved) {
        // DriveStopped judges the image as last read, so this warns after a forced save on a drive
        // that was running.
        if (!DriveStopped(driver.Image())) Output::Warn(QStringLiteral("saved to EEPROM while the drive runs (--force)"));
        context.out.Confirm(QStringLiteral("saved to EEPROM"));
    }
    if (context.out.Json()) context.out.Document(document);
    return ExitCode::Success;
}

ExitCode RunDiff(CommandContext& context) {
    const QString name = context.line.arguments.front();
    const ParameterImage file = LoadFile(name);
    const ParameterImage& driver = context.Driver().ReadBlock();
    // Each returned setting differs between the file and the driver's image.
    const std::vector<const ParameterInfo*> differing = DifferingSettings(file, driver);
    QJsonArray list;
    for (const ParameterInfo* p : differing) {
        // The JSON entry carries both values, but it is printed only in the closing document,
        // while text mode prints one line per difference as it goes.
        list.append(QJsonObject{{"name", Name(*p)}, {"file", ValueJson(*p, file[p->word])}, {"driver", ValueJson(*p, driver[p->word])}});
        if (!context.out.Json())
            context.out.Line(QStringLiteral("%1: file %2, driver %3")
                                 .arg(Name(*p), ValueWithUnit(*p, file[p->word]), ValueWithUnit(*p, driver[p->word])));
    }
    // A JSON document is always written; text mode confirms only when nothing differs, and any
    // difference exits with Mismatch.
    if (context.out.Json()) context.out.Document({{"equal", differing.empty()}, {"differences", list}});
    if (differing.empty()) context.out.Confirm(QStringLiteral("the driver holds the file's settings"));
    return differing.empty() ? ExitCode::Success : ExitCode::Mismatch;
}

}  // namespace bldcfg
