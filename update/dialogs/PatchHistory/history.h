// The rows that the update history holds: one for each package block, in the file's order.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace vemo::update {

struct HistoryRow {
    QString name, version, installedOn, description;
};

QVector<HistoryRow> history_rows(const QStringList& lines);

// The lines of the history file, read in the encoding that its byte-order mark names. None when it is missing.
QStringList read_history(const QString& path);

}  // namespace vemo::update
