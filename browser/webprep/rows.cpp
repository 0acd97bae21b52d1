#include "browser/webprep/rows.h"

#include <cwchar>
#include <optional>

#include "base/text.h"
#include "browser/webprep/log.h"

namespace webprep {

namespace {

constexpr std::wstring_view kPrefixes[] = {L"sessions.web.websettings.", L"sessions.web."};

// What a row read: a text, or for a sum the number.
struct Reading {
    std::wstring text;
    DWORD number = 0;
};

bool ends_group_on_missing(Via via) { return via != Via::setter && via != Via::own_single; }

void log_missing(const Row& row, const std::wstring& store_key, int code) {
    const std::wstring named = row.via == Via::setter ? store_key : short_key(store_key);
    kLog.error(L"Cannot get cfgstored value for %s (Code %ld)", named, static_cast<long>(code));
}

// Nothing when the read failed; it is logged.
std::optional<std::wstring> read_value(const Context& context, const Row& row, const std::wstring& store_key) {
    const Text value = context.settings.get(store_key);
    if (!value) log_missing(row, store_key, value.code());
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<Reading> read_row(const Context& context, const Row& row, const Scope& scope,
                                const std::optional<std::wstring>& above) {
    if (row.form.kind == Form::sum) {
        Reading sum;
        for (const Bit& bit : row.bits) {
            const auto value = read_value(context, row, scope.store_prefix + bit.store);
            if (!value) return std::nullopt;
            if (is_true(*value)) sum.number += bit.value;
        }
        return sum;
    }
    if (!row.store) return above ? std::optional(Reading{*above}) : std::nullopt;
    const auto value = read_value(context, row, scope.store_prefix + row.store);
    return value ? std::optional(Reading{*value}) : std::nullopt;
}

DWORD number_of(const std::wstring& text) { return static_cast<DWORD>(std::wcstol(text.c_str(), nullptr, 10)); }

int write_value(const Context& context, const Row& row, const std::wstring& key, const Reading& reading) {
    const bool yes = is_true(reading.text);
    switch (row.form.kind) {
        case Form::dword_choice:
            return context.image.set_dword(key, row.name, yes ? row.form.if_true : row.form.otherwise);
        case Form::text_choice:
            return context.image.set_text(key, row.name, yes ? row.form.text_if_true : row.form.text_otherwise);
        case Form::number:
            return context.image.set_dword(key, row.name, number_of(reading.text));
        case Form::kibibytes:
            return context.image.set_dword(key, row.name, number_of(reading.text) << 10);
        case Form::text:
            return context.image.set_text(key, row.name, reading.text);
        case Form::expandable_text:
            return context.image.set_text(key, row.name, reading.text, REG_EXPAND_SZ);
        case Form::sum:
            break;
    }
    return context.image.set_dword(key, row.name, reading.number);
}

void log_failed_write(const Row& row, const Reading& reading, int code) {
    const wchar_t* const name = row.logged_name ? row.logged_name : row.name;
    const long logged_code = code;
    switch (row.via) {
        case Via::setter:
            if (row.form.kind == Form::text_choice) {
                kLog.error(L"Set %s (Code %ld)",
                           is_true(reading.text) ? row.form.text_if_true : row.form.text_otherwise, logged_code);
            } else if (row.form.kind == Form::dword_choice) {
                kLog.error(L"Set %s (Code %ld)", name, logged_code);
            } else {
                kLog.error(L"Error setting value for %s (Code %ld)", name, logged_code);
            }
            return;
        case Via::own:
        case Via::own_single:
            kLog.error(L"Error setting value for %s (Code %ld)", name, logged_code);
            return;
        case Via::own_quiet:
            return;
        case Via::own_strict:
            kLog.error(L"%s (Code %ld)", name, logged_code);
            return;
    }
}

}  // namespace

std::wstring short_key(const std::wstring& store_key) {
    for (const std::wstring_view prefix : kPrefixes) {
        if (store_key.starts_with(prefix)) return store_key.substr(prefix.size());
    }
    return store_key;
}

int create_key(const Context& context, const std::wstring& key) {
    const int code = context.image.create_key(key);
    if (code != 0) kLog.error(L"Error: Cannot create registry key %s (Code %ld)", key, static_cast<long>(code));
    return code;
}

std::optional<std::wstring> read_own(const Context& context, const std::wstring& store_key) {
    return read_value(context, Row{.via = Via::own}, store_key);
}

int write_rows(const Context& context, std::span<const Row> rows, const Scope& scope) {
    std::optional<std::wstring> above;
    bool above_is_true = false;
    for (const Row& row : rows) {
        if (row.when != When::always && (!above || above_is_true != (row.when == When::above_true))) continue;
        const std::wstring key = table_key(row.key ? row.key : scope.key);
        if (row.creates_key) {
            if (const int code = create_key(context, key); code != 0) return code;
        }
        const std::optional<Reading> reading = read_row(context, row, scope, above);
        if (row.when == When::always) {
            above = reading ? std::optional(reading->text) : std::nullopt;
            above_is_true = reading && is_true(reading->text);
        }
        if (!reading) {
            if (ends_group_on_missing(row.via)) return kGroupEnded;
            continue;
        }
        if (const int code = write_value(context, row, key, *reading); code != 0) {
            log_failed_write(row, *reading, code);
            if (row.via == Via::own_strict) return kGroupEnded;
        }
    }
    return 0;
}

}  // namespace webprep
