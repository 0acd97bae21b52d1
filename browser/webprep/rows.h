// The option tables and the one interpreter that writes them into the image.
//
// A row reads one store value (or several, for a sum), turns it into a registry value and writes it. What a failure
// does depends on how the row is written: through a setter, where a failure costs only that row, or as the group's
// own row, where a failed read ends the group.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "browser/webprep/image.h"
#include "browser/webprep/settings.h"

namespace webprep {

struct Context {
    Settings& settings;
    Image& image;
};

// How a store value becomes a registry value. A choice tests the value for "true".
struct Form {
    enum Kind { dword_choice, text_choice, number, kibibytes, text, expandable_text, sum };
    Kind kind;
    DWORD if_true = 0;
    DWORD otherwise = 0;
    const wchar_t* text_if_true = nullptr;
    const wchar_t* text_otherwise = nullptr;
};

constexpr Form kFlag{Form::dword_choice, 1, 0};
constexpr Form kInvertedFlag{Form::dword_choice, 0, 1};
constexpr Form kYesNo{Form::text_choice, 0, 0, L"yes", L"no"};
constexpr Form kCapitalYesNo{Form::text_choice, 0, 0, L"Yes", L"No"};
constexpr Form kNumber{Form::number};
// The number times 1024, in 32 bits.
constexpr Form kKibibytes{Form::kibibytes};
constexpr Form kText{Form::text};
constexpr Form kExpandableText{Form::expandable_text};
// The row's bits of the values that are "true", added up.
constexpr Form kSum{Form::sum};

enum class Via {
    setter,      // a failed read is logged with the whole store key; only the row is lost
    own,         // a failed read ends the group; a failed write is logged and the group goes on
    own_quiet,   // the same, but a failed write is not logged
    own_single,  // a failed read costs only the row
    own_strict,  // a failed read or write ends the group
};

// A row that depends on another runs only when the nearest row above it that depends on none read "true", or not.
enum class When { always, above_true, above_false };

struct Bit {
    const wchar_t* store;
    DWORD value;
};

struct Row {
    // Below the scope's store prefix. None: the value that the row above read.
    const wchar_t* store;
    // As table_key() reads it. None: the scope's key.
    const wchar_t* key;
    const wchar_t* name;
    Form form;
    Via via = Via::own;
    When when = When::always;
    // The key goes into the image before the row, whatever becomes of the row.
    bool creates_key = false;
    std::span<const Bit> bits = {};
    // The name in the message of a failed write, where it differs.
    const wchar_t* logged_name = nullptr;
};

// For the tables: a row that puts its key into the image first, and rows that depend on the row above.
constexpr Row creating_key(Row row) {
    row.creates_key = true;
    return row;
}
constexpr Row if_above_true(Row row) {
    row.when = When::above_true;
    return row;
}
constexpr Row if_above_false(Row row) {
    row.when = When::above_false;
    return row;
}

struct Scope {
    std::wstring store_prefix = L"sessions.web.websettings.";
    std::wstring key = {};
};

constexpr int kGroupEnded = -1;

// 0 after the last row; kGroupEnded after a read that ends the group; the code of a key that could not be created.
int write_rows(const Context& context, std::span<const Row> rows, const Scope& scope = {});

// The store key as the group's messages name it: without "sessions.web.websettings." or "sessions.web.".
std::wstring short_key(const std::wstring& store_key);

// Puts the key into the image: 0, or the image's code after logging "Error: Cannot create registry key ...".
int create_key(const Context& context, const std::wstring& key);

// The value, or nothing after logging "Cannot get cfgstored value for <short key> (Code n)".
std::optional<std::wstring> read_own(const Context& context, const std::wstring& store_key);

}  // namespace webprep
