#include "cli/Output.h"

#include <QJsonDocument>

#include <cstdio>

namespace bldcfg {
namespace {

void Write(std::FILE* stream, const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void Output::Line(const QString& text) const { Write(stdout, text.toUtf8()); }

void Output::Confirm(const QString& text) const {
    if (!json_ && !quiet_) Line(text);
}

void Output::Document(const QJsonObject& object) const {
    Write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void Output::Warn(const QString& text) { Write(stderr, ("bldcfg-cli: " + text).toUtf8()); }

}  // namespace bldcfg
