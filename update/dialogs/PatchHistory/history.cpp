#include "update/dialogs/PatchHistory/history.h"

#include <QFile>
#include <QTextStream>

#include "base/text.h"

namespace vemo::update {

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
                const std::wstring text = line.toStdWString();
                rows.last().*column.field =
                    QString::fromStdWString(std::wstring(extractTagValue(text, QString(column.tag).toStdWString())));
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
