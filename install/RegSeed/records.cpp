#include "install/RegSeed/records.h"

#include <algorithm>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"

namespace vemo::regseed {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::wstring_view kFindingWords[] = {L"absent", L"present", L"has text"};
constexpr std::wstring_view kInstalled = L"installed as ";
constexpr std::wstring_view kRolledBack = L"rolled back";

// A profile's name need not fit the ANSI code page. Such a line is written in UTF-8, behind that encoding's mark.
bool append_line(const std::wstring& file, std::wstring_view line) {
    const std::string ansi = to_ansi(line);
    return append_file(file, (from_ansi(ansi) == line ? ansi : std::string(kUtf8Mark) + to_utf8(line)) + "\r\n");
}

std::wstring appended_text(const RegLine& line) { return line.mark == Mark::plus ? line.data : L""; }
std::wstring subject_of(const RegLine& line, const std::wstring& text) { return line.identity() + L"\n" + text; }

}  // namespace

InstallerFiles::InstallerFiles(const std::wstring& installation_folder) {
    const std::wstring folder = installation_folder + L"\\Installer\\";
    global_input = folder + L"RegKeysGlobal.txt";
    user_input = folder + L"RegKeysUser.txt";
    global_backup = folder + L"RegKeysBackupGlobal.txt";
    user_backup = folder + L"RegKeysBackupUser.txt";
    findings = folder + L"RegKeysFound.txt";
    exports = folder + L"RegExport";
    log = folder + L"InstallerLog.txt";
}

std::optional<std::vector<std::wstring>> read_lines(const std::wstring& file) {
    const std::optional<std::string> content = read_file(file);
    if (!content) return std::nullopt;
    std::vector<std::wstring> lines;
    for (const std::string& bytes : split_lines(*content)) {
        std::wstring line = decode_text(bytes);
        if (!line.starts_with(L';')) lines.push_back(std::move(line));
    }
    return lines;
}

DWORD appendBackupLine(const InstallerFiles& files, const RegLine& recorded, const RegValue& old_value) {
    const std::wstring& file = recorded.root == L"HKU" ? files.user_backup : files.global_backup;
    return append_line(file, format_backup_line(recorded, old_value)) ? ERROR_SUCCESS : GetLastError();
}

void appendLog(const InstallerFiles& files, std::wstring_view text) { (void)append_file(files.log, to_ansi(text)); }

Findings::Findings(std::wstring file) : file_(std::move(file)) {
    for (const std::wstring& text : read_lines(file_).value_or(std::vector<std::wstring>())) {
        rolled_back_ = text == kRolledBack;
        if (text.starts_with(kInstalled)) kind_ = text.substr(kInstalled.size());
        const std::optional<RegLine> line = parse_line(text);
        const auto word = line ? std::ranges::find(kFindingWords, line->type) : std::end(kFindingWords);
        if (word == std::end(kFindingWords)) continue;
        findings_.emplace(subject_of(*line, line->data), static_cast<Finding>(word - kFindingWords));
    }
}

void Findings::begin_installation(const std::wstring& kind) {
    if (rolled_back_) {
        findings_.clear();
        remove_file(file_);
    }
    kind_ = kind;
    append_line(file_, std::wstring(kInstalled) + kind);
}

void Findings::end_rollback() const {
    if (is_file(file_)) append_line(file_, kRolledBack);
}

Finding Findings::note(const RegLine& recorded, Finding finding) {
    const auto [entry, is_first] = findings_.emplace(subject_of(recorded, appended_text(recorded)), finding);
    if (is_first) {
        RegLine line = recorded;
        line.type = kFindingWords[static_cast<size_t>(finding)];
        line.data = appended_text(recorded);
        append_line(file_, format_line(line));
    }
    return entry->second;
}

std::optional<Finding> Findings::find(const RegLine& recorded) const {
    const auto entry = findings_.find(subject_of(recorded, appended_text(recorded)));
    return entry == findings_.end() ? std::nullopt : std::optional(entry->second);
}

}  // namespace vemo::regseed
