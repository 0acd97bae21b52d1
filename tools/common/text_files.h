// The lists that the tools read and the reports that they write.
#pragma once

#include <QStringList>
#include <string>

namespace tools {

// ANSI text, unless a byte-order mark says otherwise. Empty when the file cannot be opened.
QStringList readLines(const std::wstring& path);

// ANSI text with CR LF after every line. A reader finds all of it or none. 0 when it is written, else 1.
int writeLines(const std::wstring& path, const QStringList& lines);

// The value between the opening and the closing tag, unescaped.
QString tagged(const QString& tag, const QString& value);

}  // namespace tools
