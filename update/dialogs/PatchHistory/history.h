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

// The window's columns, left to right: the text key and English title of each, its width, and the field it shows.
struct HistoryColumn {
    const char* key;
    const char* fallback;
    int width;
    QString HistoryRow::*field;
};

inline constexpr HistoryColumn kHistoryColumns[] = {{"package", "Package", 200, &HistoryRow::name},
                                                    {"version", "Version", 100, &HistoryRow::version},
                                                    {"installedon", "InstalledOn", 150, &HistoryRow::installedOn},
                                                    {"description", "Description", 300, &HistoryRow::description}};

// The lines of the history file, read in the encoding that its byte-order mark names. None when it is missing.
QStringList read_history(const QString& path);

}  // namespace vemo::update
