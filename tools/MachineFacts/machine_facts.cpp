#include "tools/MachineFacts/machine_facts.h"

#include <QDebug>

#include "base/files.h"
#include "hostutil/path_table.h"
#include "tools/MachineFacts/partial_updates.h"
#include "tools/MachineFacts/wmi.h"
#include "tools/common/text_files.h"

namespace tools {
namespace {

QString megahertz(const QString& clock) {
    qDebug().noquote() << "WMI-Query Win32_Processor.MaxClockSpeed:" << clock;
    return clock + " MHz";
}

QString mebibytes(const QString& bytes) { return QString::number(bytes.toULongLong() >> 20); }

// WMI's dates begin with yyyymmdd.
QString monthDayYear(const QString& date) { return date.mid(4, 2) + '/' + date.mid(6, 2) + '/' + date.left(4); }

struct Fact {
    const char* tag;
    const wchar_t* query;
    const wchar_t* property;
    QString (*present)(const QString& value) = [](const QString& value) { return value; };
    ValueKind kind = ValueKind::text;
};

constexpr wchar_t kProcessor[] = L"SELECT * FROM Win32_Processor";
constexpr wchar_t kVideoController[] = L"SELECT * FROM Win32_VideoController";
constexpr wchar_t kBios[] = L"SELECT * FROM Win32_BIOS";
constexpr wchar_t kProduct[] = L"SELECT * FROM Win32_ComputerSystemProduct";

constexpr Fact kFacts[] = {
    {"CPUSpeed", kProcessor, L"MaxClockSpeed", megahertz, ValueKind::number},
    {"OSVersion", L"SELECT * FROM Win32_OperatingSystem", L"Caption"},
    {"ChipSet", L"SELECT * FROM Win32_BaseBoard", L"Product"},
    {"VideoChipSet", kVideoController, L"Caption"},
    {"TerminalName", kProcessor, L"SystemName"},
    {"CPUVersion", kProcessor, L"Name"},
    {"Flash", LR"(SELECT * FROM Win32_DiskDrive WHERE DeviceID='\\\\.\\PHYSICALDRIVE0')", L"Size", mebibytes},
    {"TotalPhysicalMemory", L"SELECT * FROM Win32_Computersystem", L"TotalPhysicalMemory", mebibytes},
    {"VideoAdapterRAM0", kVideoController, L"AdapterRAM", mebibytes, ValueKind::number},
    {"BiosVendor", kBios, L"Manufacturer"},
    {"BiosVersion", kBios, L"SMBIOSBIOSVersion"},
    {"BiosDate", kBios, L"ReleaseDate", monthDayYear},
    {"ProductName", kProduct, L"Name"},
    {"SerialNumber", kProduct, L"IdentifyingNumber"},
};

void appendHotfixes(QStringList& lines, const QStringList& ids) {
    lines << "<Hotfixes>";
    for (int i = 0; i < ids.size(); ++i) lines << tagged(QString("hotfix%1").arg(i), ids[i]);
    lines << "</Hotfixes>" << tagged("HotfixCount", QString::number(ids.size()));
}

}  // namespace

int MachineFacts::WriteInfo_System() const {
    int failures = 0;
    const auto ask = [&failures](const wchar_t* query, const wchar_t* property, ValueKind kind) {
        const std::optional<QStringList> values = queryWmi(query, property, kind);
        if (!values) ++failures;
        return values.value_or(QStringList());
    };

    QStringList lines{"<System>"};
    for (const Fact& fact : kFacts) {
        const QStringList values = ask(fact.query, fact.property, fact.kind);
        lines << tagged(fact.tag, fact.present(values.isEmpty() ? QString() : values.last()));
    }
    appendHotfixes(lines, ask(L"SELECT * FROM Win32_QuickFixEngineering", L"HotFixID", ValueKind::text));
    WriteInfo_PartialUpdates(lines, readLines(keyvallist_ValueByKey(L"updhistory_log")));
    lines << "</System>";

    const std::wstring path = keyvallist_ValueByKey(L"machinefacts_ini");
    vemo::remove_file(path);
    return failures + writeLines(path, lines);
}

}  // namespace tools
