#include "update/dialogs/PatchHistory/history.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace vemo::update {
namespace {

TEST(History, EachBlockIsARowInFileOrder) {
    const QStringList lines = {
        "\t<Name>stray</Name>",  // before the first block: no row
        "<UpdEntry>",
        "\t<Name>base</Name>",
        "\t<Version>3</Version>",
        "\t<InstalledOn>2026-12-01</InstalledOn>",
        "\t<Description>A <Version> inside</Description>",
        "\t<ScriptDigest>ab</ScriptDigest>",
        "</UpdEntry>",
        " <UpdEntry>",  // indented: no block of its own
        "<UpdEntry>",
        "<Name>second</Name>",
        "<Version>1",
        "</UpdEntry>",
    };
    const QVector<HistoryRow> rows = history_rows(lines);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "base");
    EXPECT_EQ(rows[0].version, "3");
    EXPECT_EQ(rows[0].installedOn, "2026-12-01");
    EXPECT_EQ(rows[0].description, "A <Version> inside");
    EXPECT_EQ(rows[1].name, "second");
    EXPECT_EQ(rows[1].version, "1");
    EXPECT_EQ(rows[1].description, "");
}

// The window's cells cannot be read from outside, so the table that places each field is read here.
TEST(History, EachColumnShowsTheFieldItIsTitledFor) {
    const QVector<HistoryRow> rows = history_rows({"<UpdEntry>", "<Name>browser</Name>", "<Version>118</Version>",
                                                   "<InstalledOn>2026-12-01 08:00:00</InstalledOn>",
                                                   "<Description>Web</Description>", "</UpdEntry>"});
    ASSERT_EQ(rows.size(), 1);
    QStringList shown;
    for (const HistoryColumn& column : kHistoryColumns)
        shown << QString("%1=%2").arg(column.key, rows[0].*column.field);
    EXPECT_EQ(shown.join(" "), "package=browser version=118 installedon=2026-12-01 08:00:00 description=Web");
}

TEST(History, TheFileIsReadInTheEncodingOfItsMark) {
    const QString path = QDir::temp().filePath("history.log");
    const QString text = QString::fromUtf8("<UpdEntry>\r\n<Name>s\xc3\xbc\xc3\x9f</Name>\r\n</UpdEntry>\r\n");
    for (const char* codec : {"UTF-16LE", "UTF-8"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream stream(&file);
        stream.setCodec(codec);
        stream.setGenerateByteOrderMark(true);
        stream << text;
        stream.flush();
        file.close();
        EXPECT_EQ(read_history(path), text.split("\r\n", Qt::SkipEmptyParts)) << codec;
    }
    EXPECT_TRUE(read_history(QDir::temp().filePath("no-such-history.log")).isEmpty());
}

}  // namespace
}  // namespace vemo::update
