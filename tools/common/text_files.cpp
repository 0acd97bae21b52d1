#include "tools/common/text_files.h"

#include <QFile>
#include <QTextStream>

#include "base/files.h"

namespace tools {

QStringList readLines(const std::wstring& path) {
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QTextStream text(&file);
    QStringList lines;
    for (QString line; text.readLineInto(&line);) lines << line;
    return lines;
}

int writeLines(const std::wstring& path, const QStringList& lines) {
    std::string content;
    for (const QString& line : lines) content += line.toLocal8Bit().toStdString() + "\r\n";
    return vemo::replace_file(path, content) ? 0 : 1;
}

QString tagged(const QString& tag, const QString& value) { return '<' + tag + '>' + value + "</" + tag + '>'; }

}  // namespace tools
