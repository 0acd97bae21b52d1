#include "update/fetch/journal.h"

#include <cwctype>

#include "base/encoding.h"
#include "base/text.h"

namespace vemo::update {
namespace {

constexpr std::string_view kMark = "\xFF\xFE";

bool is_key_character(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Every character that is not a control character may stand in a value; a tab too.
bool is_value_character(wchar_t c) { return c == L'\t' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)); }

// Reads "key: value" lines from the text behind the mark.
class LineReader {
public:
    explicit LineReader(std::wstring_view text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }
    bool at_line_feed() const { return !at_end() && text_[position_] == L'\n'; }

    // kJournalOk with the key and value; the position stays where the line failed.
    int read(std::wstring& key, std::wstring& value) {
        size_t at = position_;
        while (at < text_.size() && is_key_character(text_[at])) ++at;
        if (at >= text_.size()) return kJournalEndInKey;
        if (text_[at] != L':' || at + 1 >= text_.size() || text_[at + 1] != L' ') return kJournalBadCharacter;
        key = text_.substr(position_, at - position_);
        size_t end = at + 2;
        while (end < text_.size() && text_[end] != L'\n') {
            if (!is_value_character(text_[end])) return kJournalBadCharacter;
            ++end;
        }
        value = text_.substr(at + 2, end - at - 2);
        position_ = end < text_.size() ? end + 1 : end;
        return kJournalOk;
    }

    int expect(std::wstring_view wanted, std::wstring& value) {
        std::wstring key;
        const size_t start = position_;
        const int result = read(key, value);
        if (result != kJournalOk) return result;
        if (key != wanted) {
            position_ = start;
            return kJournalWrongKey;
        }
        return kJournalOk;
    }

    void skip_line_feed() { ++position_; }

private:
    std::wstring_view text_;
    size_t position_ = 0;
};

std::wstring between(std::wstring_view text, std::wstring_view open, std::wstring_view close) {
    const size_t start = text.find(open);
    if (start == std::wstring_view::npos) return {};
    const size_t from = start + open.size();
    const size_t end = text.find(close, from);
    if (end == std::wstring_view::npos) return {};
    return std::wstring(text.substr(from, end - from));
}

}  // namespace

std::wstring one_line(std::wstring_view text) {
    std::wstring line(text);
    for (wchar_t& c : line)
        if (!is_value_character(c)) c = L' ';
    return line;
}

JournalReading journal_parse(std::string_view content) {
    JournalReading reading;
    if (!content.starts_with(kMark)) {
        reading.error = kJournalNoMark;
        return reading;
    }
    const std::wstring text = from_utf16_bytes(content.substr(kMark.size()));
    LineReader lines(text);
    while (!lines.at_end()) {
        journal_entry_t entry;
        if (const int error = lines.expect(L"name", entry.name); error != kJournalOk) {
            reading.error = error;
            return reading;
        }
        if (const int error = lines.expect(L"version", entry.version); error != kJournalOk) {
            reading.error = error;
            return reading;
        }
        std::wstring key, value;
        int error = lines.expect(L"description", entry.description);
        // Later keys of a record are skipped, up to the line that ends it.
        while (error == kJournalOk || error == kJournalWrongKey) error = lines.read(key, value);
        if (lines.at_line_feed()) {
            lines.skip_line_feed();
        } else if (!lines.at_end()) {
            reading.error = error;
            return reading;
        }
        reading.entries.push_back(std::move(entry));
    }
    return reading;
}

std::string journal_format(const Journal& journal) {
    std::wstring text;
    for (const journal_entry_t& entry : journal)
        text += L"name: " + one_line(entry.name) + L"\nversion: " + one_line(entry.version) + L"\ndescription: " +
                one_line(entry.description) + L"\n\n";
    return std::string(kMark) + std::string(utf16_bytes(text));
}

const journal_entry_t* journal_find(const Journal& journal, std::wstring_view name) {
    for (const journal_entry_t& entry : journal)
        if (entry.name == name) return &entry;
    return nullptr;
}

journal_entry_t& journal_put(Journal& journal, std::wstring_view name, std::wstring_view version,
                             std::wstring_view description) {
    for (journal_entry_t& entry : journal) {
        if (entry.name == name) {
            entry.version = version;
            entry.description = description;
            return entry;
        }
    }
    return journal.emplace_back(journal_entry_t{std::wstring(name), std::wstring(version), std::wstring(description)});
}

std::vector<HistoryEntry> history_parse(std::string_view content) {
    if (content.starts_with(kMark)) content.remove_prefix(kMark.size());
    const std::wstring text = from_utf16_bytes(content);
    std::vector<HistoryEntry> entries;
    constexpr std::wstring_view kOpen = L"<UpdEntry>", kClose = L"</UpdEntry>";
    for (size_t at = text.find(kOpen); at != std::wstring::npos; at = text.find(kOpen, at)) {
        const size_t end = text.find(kClose, at);
        const std::wstring_view block = std::wstring_view(text).substr(at, end == std::wstring::npos ? end : end - at);
        HistoryEntry entry{between(block, L"<Name>", L"</Name>"),
                           between(block, L"<Description>", L"</Description>"),
                           between(block, L"<Version>", L"</Version>"),
                           between(block, L"<InstalledOn>", L"</InstalledOn>"),
                           between(block, L"<ScriptDigest>", L"</ScriptDigest>"),
                           between(block, L"<ScriptDigestUUID>", L"</ScriptDigestUUID>")};
        if (!entry.name.empty()) entries.push_back(std::move(entry));
        if (end == std::wstring::npos) break;
        at = end + kClose.size();
    }
    return entries;
}

bool history_contains_text(std::string_view content, std::wstring_view name, std::wstring_view version) {
    for (const HistoryEntry& entry : history_parse(content))
        if (entry.name == one_line(name) && entry.version == one_line(version)) return true;
    return false;
}

std::string history_block(const HistoryEntry& entry) {
    const std::wstring text =
        L"<UpdEntry>\n\t<Name>" + one_line(entry.name) + L"</Name>\n\t<Description>" + one_line(entry.description) +
        L"</Description>\n\t<Version>" + one_line(entry.version) + L"</Version>\n\t<InstalledOn>" +
        one_line(entry.installed_on) + L"</InstalledOn>\n\t<ScriptDigest>" + one_line(entry.script_digest) +
        L"</ScriptDigest>\n\t<ScriptDigestUUID>" + one_line(entry.uuid) + L"</ScriptDigestUUID>\n</UpdEntry>\n";
    return std::string(utf16_bytes(text));
}

}  // namespace vemo::update
