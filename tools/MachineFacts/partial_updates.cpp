#include "tools/MachineFacts/partial_updates.h"

#include <optional>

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

// Without a closing tag behind it, the value runs to the end of the line.
QString extractTagValue(const QString& line, const QString& tag) {
    const QString opening = '<' + tag + '>';
    const int position = line.indexOf(opening, 0, Qt::CaseInsensitive);
    if (position < 0) return {};
    const int start = position + opening.size();
    const int end = line.indexOf("</" + tag + '>');
    return end < start ? line.mid(start) : line.mid(start, end - start);
}

std::optional<QString> fieldLine(const QString& line) {
    for (const Field& field : kFields) {
        if (line.contains(QString("<%1>").arg(field.historyTag))) {
            return tagged(field.reportTag, extractTagValue(line, field.historyTag));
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
