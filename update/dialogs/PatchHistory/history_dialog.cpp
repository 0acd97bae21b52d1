#include "update/dialogs/PatchHistory/history_dialog.h"

#include <QHeaderView>

#include "base/encoding.h"
#include "cfgstore/client/session.h"
#include "hostutil/path_table.h"
#include "update/dialogs/PatchHistory/history.h"

namespace Ui {

void pupd_dialog::setupUi(QDialog* window) {
    window->setObjectName("pupd_dialog");
    window->resize(800, 580);
    verticalLayout = new QVBoxLayout(window);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    table = new QTableWidget(window);
    table->setObjectName("table");
    verticalLayout->addWidget(table);
}

}  // namespace Ui

namespace vemo::update {
namespace {

constexpr char kTexts[] = "userinterface.partial_update.displaynames.";

std::string read_language() {
    cfg::Session store;
    const std::string language = store.get("userinterface.language").value_or("");
    return language.substr(0, 31);
}

// The text in the language, or the default: there is no fall-back to another language.
QString history_label(const std::string& language, const char* key, const char* fallback) {
    cfg::Session store;
    const cfg::Reading<std::wstring> text =
        store.attribute(from_utf8(std::string(kTexts) + key + ".displayname[" + language + "]"));
    return text ? QString::fromStdWString(*text) : QString(fallback);
}

}  // namespace

Pupd_dialog::Pupd_dialog() {
    ui_.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const std::string language = read_language();
    setWindowTitle(history_label(language, "installed_packages", "Installed packages"));

    const int columns = static_cast<int>(std::size(kHistoryColumns));
    ui_.table->setColumnCount(columns);
    QStringList titles;
    for (const HistoryColumn& column : kHistoryColumns) titles << history_label(language, column.key, column.fallback);
    ui_.table->setHorizontalHeaderLabels(titles);
    for (int index = 0; index < columns; ++index) ui_.table->setColumnWidth(index, kHistoryColumns[index].width);
    fillTable();
}

void Pupd_dialog::fillTable() {
    const QVector<HistoryRow> rows =
        history_rows(read_history(QString::fromWCharArray(keyvallist_ValueByKey(L"updhistory_log"))));
    ui_.table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < static_cast<int>(std::size(kHistoryColumns)); ++column)
            ui_.table->setItem(row, column, new QTableWidgetItem(rows[row].*kHistoryColumns[column].field));
    }
}

}  // namespace vemo::update
