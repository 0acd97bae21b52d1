// The update journal, the run journal and the update history, as bytes in UTF-16LE. Needs no Windows.
//
// A journal is a list of records "name: ...\nversion: ...\ndescription: ...\n\n" behind the mark FF FE.
// The history is a list of <UpdEntry> blocks, each with one tag line per field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo::update {

struct journal_entry_t {
    std::wstring name;
    std::wstring version;
    std::wstring description;
    bool operator==(const journal_entry_t&) const = default;
};

using Journal = std::vector<journal_entry_t>;

enum JournalError {
    kJournalOk = 0,
    kJournalNoMark = -1,       // no file, or no byte-order mark
    kJournalBadCharacter = 1,  // a character the line syntax forbids, or a line without ": "
    kJournalEndInKey = 2,
    kJournalWrongKey = 3,
};

struct JournalReading {
    Journal entries;  // on an error: the records read before it
    int error = kJournalOk;
};

// `content` is the whole file; a missing file is kJournalNoMark.
JournalReading journal_parse(std::string_view content);
std::string journal_format(const Journal& journal);

// The first entry of exactly that name, else null.
const journal_entry_t* journal_find(const Journal& journal, std::wstring_view name);
// Replaces the version and description of the entry of that name, or appends a new one.
journal_entry_t& journal_put(Journal& journal, std::wstring_view name, std::wstring_view version,
                             std::wstring_view description);

struct HistoryEntry {
    std::wstring name;
    std::wstring description;
    std::wstring version;
    std::wstring installed_on;  // the local time in asctime's form, without its line feed
    std::wstring script_digest;
    std::wstring uuid;
};

// Whether a block with exactly this name and version is in the history file's content.
bool history_contains_text(std::string_view content, std::wstring_view name, std::wstring_view version);
// One block, without the mark.
std::string history_block(const HistoryEntry& entry);
// The blocks of a history file, found by their tags; blocks without a name are left out.
std::vector<HistoryEntry> history_parse(std::string_view content);

// A text as one journal or history value: control characters other than the tab, line breaks included, become
// blanks.
std::wstring one_line(std::wstring_view text);

}  // namespace vemo::update
