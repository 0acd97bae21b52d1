#include "update/dialogs/PatchHistory/history.h"

#include <QFile>
#include <QTextStream>

namespace vemo::update {

QString extractTagValue(const QString& line, const QString& tag) {
    const QString opening = '<' + tag + '>';
    const int position = line.indexOf(opening);
    if (position < 0) return {};
    const int start = position + opening.size();
    const int end = line.indexOf("</" + tag + '>', start);
    return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

QVector<HistoryRow> history_rows(const QStringList& lines) {
    struct Column {
        const char* tag;
        QString HistoryRow::*field;
    };
    // The first tag that a line holds decides, in this order.
    static const Column kColumns[] = {{"Name", &HistoryRow::name},
                                      {"Description", &HistoryRow::description},
                                      {"Version", &HistoryRow::version},
                                      {"InstalledOn", &HistoryRow::installedOn}};
    QVector<HistoryRow> rows;
    for (const QString& line : lines) {
        if (line == "<UpdEntry>") {
            rows.append(HistoryRow{});
            continue;
        }
        if (rows.isEmpty()) continue;  // a field before the first block belongs to no row
        for (const Column& column : kColumns) {
            if (line.contains(QString("<%1>").arg(column.tag))) {
                rows.last().*column.field = extractTagValue(line, column.tag);
                break;
            }
        }
    }
    return rows;
}

QStringList read_history(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream stream(&file);
    stream.setCodec("UTF-8");  // without a byte-order mark
    stream.setAutoDetectUnicode(true);
    QStringList lines;
    while (!stream.atEnd()) lines << stream.readLine();
    return lines;
}

}  // namespace vemo::update
