#pragma once
// Where bldcfg-cli writes: results on stdout, as text or as one JSON document a line, and
// confirmations unless --quiet; warnings and errors on stderr. Every line is flushed at once, so a
// pipe or a log sees each sample of a monitor as it comes. A line that does not reach stdout
// whole throws CliError(FileError) with the reason.

#include <QJsonObject>
#include <QString>

namespace bldcfg {

class Output {
public:
    Output(bool json, bool quiet) : json_(json), quiet_(quiet) {}

    bool Json() const { return json_; }
    bool Quiet() const { return quiet_; }

    void Line(const QString& text) const;        // a result, in text mode
    void Confirm(const QString& text) const;     // what was done, in text mode unless quiet
    void Document(const QJsonObject& object) const;  // a result, in JSON mode
    void Bytes(const QByteArray& bytes) const;       // a result as it is, no line end
    static void Warn(const QString& text);       // "bldcfg-cli: text" on stderr

private:
    bool json_;
    bool quiet_;
};

}  // namespace bldcfg
