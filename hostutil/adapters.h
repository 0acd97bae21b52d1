// What the registry and the IP helper know about network adapters. Not exported: header only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/registry.h"
#include "base/text.h"

namespace vemo::hostutil {

// One subkey for each adapter, named by its GUID in braces.
constexpr wchar_t kNetworkClassKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// The values of an adapter's Connection key, each empty when it cannot be read.
struct Connection {
    std::optional<std::wstring> name;
    std::optional<std::wstring> pnp_id;
    std::optional<DWORD> media_subtype;
    bool lacks_subtype = false;  // absent, as opposed to unreadable

    bool is_wireless() const { return media_subtype == 2u; }
};

// Nothing when the key cannot be opened; the last error says why.
inline std::optional<Connection> read_connection(HKEY class_key, const std::wstring& adapter) {
    const UniqueKey key = open_key(class_key, adapter + L"\\Connection", KEY_QUERY_VALUE);
    if (!key) return std::nullopt;
    Connection connection{read_text(key.get(), L"", L"Name"), read_text(key.get(), L"", L"PnpInstanceID"),
                          read_dword(key.get(), L"", L"MediaSubType")};
    connection.lacks_subtype = !connection.media_subtype && GetLastError() == ERROR_FILE_NOT_FOUND;
    return connection;
}

// A table of the IP helper, read by `query(table, &size)` into a block that grows as the helper asks.
template <class Table> class IpTable {
public:
    template <class Query> IpTable(ULONG size, Query query) {
        // The table may grow between the call that measures it and the one that reads it.
        for (int attempt = 0; attempt < 3 && needs_room(); ++attempt) {
            block_.reset(size > 0 ? static_cast<Table*>(std::calloc(size, 1)) : nullptr);
            error_ = size > 0 && !block_ ? ERROR_NOT_ENOUGH_MEMORY : query(block_.get(), &size);
        }
        if (error_ == NO_ERROR && !block_) error_ = ERROR_NO_DATA;
    }

    int error() const { return static_cast<int>(error_); }
    bool out_of_memory() const { return error_ == ERROR_NOT_ENOUGH_MEMORY; }

    // Null after an error.
    const Table* get() const { return error_ == NO_ERROR ? block_.get() : nullptr; }
    const Table* operator->() const { return get(); }

private:
    bool needs_room() const { return error_ == ERROR_INSUFFICIENT_BUFFER || error_ == ERROR_BUFFER_OVERFLOW; }

    MallocPtr<Table> block_;
    DWORD error_ = ERROR_INSUFFICIENT_BUFFER;
};

// An IPv4 address in network order as text.
inline std::wstring dotted(DWORD address) {
    return format(L"%d.%d.%d.%d", address & 0xFF, address >> 8 & 0xFF, address >> 16 & 0xFF, address >> 24);
}

}  // namespace vemo::hostutil
