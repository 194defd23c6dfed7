#include "cli/Output.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "cli/ExitCode.h"

namespace bldcfg {
namespace {

// True when the whole of `bytes`, and a line end when asked, reached the stream's file.
bool Write(std::FILE* stream, const QByteArray& bytes, bool lineEnd = true) {
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
                             static_cast<std::size_t>(bytes.size()) &&
                         (!lineEnd || std::fputc('\n', stream) != EOF) && std::fflush(stream) == 0;
    if (!written) std::clearerr(stream);
    return written;
}

// A result that did not reach stdout (a full disk, a closed pipe) is a failure, not a success.
void WriteResult(const QByteArray& bytes, bool lineEnd = true) {
    if (Write(stdout, bytes, lineEnd)) return;
    const int error = errno != 0 ? errno : EIO;
    throw CliError(ExitCode::FileError, "cannot write to standard output: " + std::error_code(error, std::generic_category()).message());
}

}  // namespace

void Output::Line(const QString& text) const { WriteResult(text.toUtf8()); }

void Output::Confirm(const QString& text) const {
    if (!json_ && !quiet_) Line(text);
}

void Output::Document(const QJsonObject& object) const {
    WriteResult(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void Output::Bytes(const QByteArray& bytes) const { WriteResult(bytes, false); }

void Output::Warn(const QString& text) { Write(stderr, ("bldcfg-cli: " + text).toUtf8()); }

}  // namespace bldcfg
