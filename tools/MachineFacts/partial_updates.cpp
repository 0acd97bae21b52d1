#include "tools/MachineFacts/partial_updates.h"

#include <optional>

#include "base/text.h"
#include "tools/common/text_files.h"

namespace tools {
namespace {

struct Field {
    const char* historyTag;
    const char* reportTag;
};

constexpr Field kFields[] = {
    {"Name", "Name"},
    {"Description", "Description"},
    {"Version", "Version"},
    {"InstalledOn", "Time Stamp"},
};

std::optional<QString> fieldLine(const QString& line) {
    for (const Field& field : kFields) {
        if (line.contains(QString("<%1>").arg(field.historyTag))) {
            const std::wstring text = line.toStdWString();
            const std::wstring_view value = vemo::extractTagValue(text, QString(field.historyTag).toStdWString());
            return tagged(field.reportTag, QString::fromStdWString(std::wstring(value)));
        }
    }
    return std::nullopt;
}

}  // namespace

void WriteInfo_PartialUpdates(QStringList& lines, const QStringList& history) {
    int closedEntries = 0;
    lines << "<Partialupdates>";
    for (const QString& line : history) {
        if (line == "<UpdEntry>") {
            lines << QString("<partialupdate%1>").arg(closedEntries);
        } else if (line == "</UpdEntry>") {
            lines << QString("</partialupdate%1>").arg(closedEntries++);
        } else if (const auto field = fieldLine(line)) {
            lines << *field;
        }
    }
    lines << "</Partialupdates>" << tagged("PartialUpdateCount", QString::number(closedEntries));
}

}  // namespace tools
