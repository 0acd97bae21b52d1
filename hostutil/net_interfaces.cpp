#include "hostutil/net_interfaces.h"

#include <cstring>
#include <functional>
#include <span>

#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/adapters.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

constexpr int kRefused = -1;
constexpr int kUnset = -1;
constexpr size_t kLongestText = 511;

// A winiface before its texts take the caller's form.
struct Adapter {
    std::optional<std::wstring> name;
    std::optional<std::wstring> pnp_id;
    int state = kUnset;
    int media_subtype = kUnset;
    std::optional<std::wstring> guid;
    int if_index = kUnset;
};

void hand_over(const std::optional<std::wstring>& text, wchar_t*& out) {
    out = text ? _wcsdup(text->substr(0, kLongestText).c_str()) : nullptr;
}

void hand_over(const std::optional<std::wstring>& text, char*& out) {
    out = text ? _strdup(to_ansi(*text).substr(0, kLongestText).c_str()) : nullptr;
}

using NameMatch = bool (*)(std::wstring_view, std::wstring_view);

// The rule of the narrow forms: equal up to the end of the shorter name.
bool winiface_name_matches(std::wstring_view a, std::wstring_view b) {
    return starts_with_nocase(a, b) || starts_with_nocase(b, a);
}

std::optional<int> interface_index(const IP_INTERFACE_INFO& table, std::wstring_view braced_guid, NameMatch matches) {
    constexpr std::wstring_view kPrefix = L"\\DEVICE\\TCPIP_";
    for (const IP_ADAPTER_INDEX_MAP& entry : std::span(table.Adapter, table.NumAdapters)) {
        const std::wstring_view name(entry.Name, wcsnlen(entry.Name, std::size(entry.Name)));
        if (name.size() > kPrefix.size() && matches(name.substr(kPrefix.size()), braced_guid)) return entry.Index;
    }
    return std::nullopt;
}

IpTable<IP_INTERFACE_INFO> interface_table() { return {0, GetInterfaceInfo}; }

// The lookups. Each returns its result and leaves what it found in `adapter`.
class Search {
public:
    explicit Search(NameMatch matches) : matches_(matches) {}

    int by_number(int position) {
        return walk([&](const std::wstring&, const std::optional<Connection>& connection) -> int {
            if (position-- != 0) return ERROR_NOT_FOUND;
            if (!connection) return GetLastError();
            take(*connection, connection->media_subtype.value_or(0));
            return ERROR_SUCCESS;
        });
    }

    int by_pnp_id(std::wstring_view prefix) {
        return first_that(std::nullopt, [&](const Connection& connection) {
            return connection.pnp_id && starts_with_nocase(*connection.pnp_id, prefix);
        });
    }

    int by_guid(const GUID& guid) {
        const BYTE* const tail = guid.Data4;
        adapter.guid = format(L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2, guid.Data3,
                              tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
        const std::wstring subkey = L'{' + *adapter.guid + L'}';
        if (table_.error()) return table_.error();
        if (!has_interface(subkey)) return ERROR_NOT_FOUND;
        const auto connection = read_connection(HKEY_LOCAL_MACHINE, kNetworkClassKey + (L'\\' + subkey));
        if (!connection) return static_cast<int>(GetLastError());
        take(*connection, connection->media_subtype.value_or(kUnset));
        adapter.state = 0;
        return ERROR_SUCCESS;
    }

    int by_type(DWORD subtype) {
        return first_that(subtype, [&](const Connection& connection) { return has_type(connection, subtype); });
    }

    int by_type_number(DWORD subtype, int position) {
        return first_that(subtype, [&](const Connection& connection) {
            const bool counts = connection.media_subtype == subtype || connection.lacks_subtype;
            return counts && position-- == 0 && has_type(connection, subtype);
        });
    }

    Adapter adapter;

private:
    using Visit = std::function<int(const std::wstring& subkey, const std::optional<Connection>&)>;

    static bool has_type(const Connection& connection, DWORD subtype) {
        return connection.media_subtype == subtype || (connection.lacks_subtype && connection.pnp_id);
    }

    bool has_interface(const std::wstring& subkey) {
        const auto index = interface_index(*table_.get(), subkey, matches_);
        if (index) adapter.if_index = *index;
        return index.has_value();
    }

    void take(const Connection& connection, DWORD subtype) {
        adapter.name = connection.name;
        adapter.pnp_id = connection.pnp_id;
        adapter.media_subtype = static_cast<int>(subtype);
    }

    // Visits the adapters that have an interface, for as long as `visit` answers ERROR_NOT_FOUND.
    int walk(const Visit& visit) {
        if (table_.error()) return table_.error();
        const UniqueKey key = open_key(HKEY_LOCAL_MACHINE, kNetworkClassKey, KEY_READ);
        if (!key) return static_cast<int>(GetLastError());
        int result = ERROR_NOT_FOUND;
        for (DWORD index = 0; result == ERROR_NOT_FOUND; ++index) {
            wchar_t subkey[kLongestText];
            const LSTATUS status = RegEnumKeyW(key.get(), index, subkey, std::size(subkey));
            if (status != ERROR_SUCCESS) return status == ERROR_NO_MORE_ITEMS ? ERROR_NOT_FOUND : status;
            if (has_interface(subkey)) result = visit(subkey, read_connection(key.get(), subkey));
        }
        return result;
    }

    // Reports `subtype` for the adapter when one is given, else the adapter's own.
    int first_that(std::optional<DWORD> subtype, const std::function<bool(const Connection&)>& fits) {
        return walk([&](const std::wstring& subkey, const std::optional<Connection>& connection) -> int {
            if (!connection || !fits(*connection)) return ERROR_NOT_FOUND;
            take(*connection, subtype.value_or(connection->media_subtype.value_or(0)));
            adapter.state = 0;
            adapter.guid = trim(subkey, L"{}");
            return ERROR_SUCCESS;
        });
    }

    NameMatch matches_;
    IpTable<IP_INTERFACE_INFO> table_ = interface_table();
};

template <class Record, class Lookup> int look_up(Record* record, bool acceptable, Lookup lookup) {
    if (!record) return kRefused;
    *record = {.state = kUnset, .media_subtype = kUnset, .if_index = kUnset};
    if (!acceptable) return kRefused;
    return guarded(kRefused, [&] {
        Search search(std::is_same_v<Record, winifaceA> ? winiface_name_matches : NameMatch(equals_nocase));
        const int result = lookup(search);
        const Adapter& found = search.adapter;
        *record = {.state = found.state, .media_subtype = found.media_subtype, .if_index = found.if_index};
        hand_over(found.name, record->name);
        hand_over(found.pnp_id, record->pnp_id);
        hand_over(found.guid, record->guid);
        return result;
    });
}

int read_row(int if_index, MIB_IFROW& row) {
    row = {.dwIndex = static_cast<DWORD>(if_index)};
    return static_cast<int>(GetIfEntry(&row));
}

template <class Field> int read_status(const winiface* record, Field MIB_IFROW::*field, int* status) {
    if (!record || !status) return kRefused;
    MIB_IFROW row;
    const int error = read_row(record->if_index, row);
    if (!error) *status = static_cast<int>(row.*field);
    return error;
}

int hardware_address(const MIB_IFROW& row, std::wstring& text) {
    for (const BYTE byte : std::span(row.bPhysAddr, std::min<size_t>(row.dwPhysAddrLen, sizeof row.bPhysAddr))) {
        text += format(text.empty() ? L"%02X" : L":%02X", byte);
    }
    return ERROR_SUCCESS;
}

int ip_address(const MIB_IFROW& row, std::wstring& text) {
    const IpTable<MIB_IPADDRTABLE> addresses(
        0, [](auto* table, ULONG* size) { return GetIpAddrTable(table, size, TRUE); });
    if (addresses.error()) return addresses.out_of_memory() ? kRefused : addresses.error();
    for (const MIB_IPADDRROW& address : std::span(addresses->table, addresses->dwNumEntries)) {
        if (address.dwIndex != row.dwIndex) continue;
        text = dotted(address.dwAddr);
        return ERROR_SUCCESS;
    }
    return ERROR_NOT_FOUND;
}

wchar_t* new_address_text(const std::wstring& text, const winiface&) { return heap_text(text); }
char* new_address_text(const std::wstring& text, const winifaceA&) { return _strdup(to_ansi(text).c_str()); }

template <class Record, class Char>
int address_text(const Record* record, int (*describe)(const MIB_IFROW&, std::wstring&), int no_memory, Char** out) {
    if (out) *out = nullptr;
    if (!record || !out) return kRefused;
    return guarded(no_memory, [&] {
        MIB_IFROW row;
        std::wstring text;
        if (const int error = read_row(record->if_index, row)) return error;
        if (const int error = describe(row, text)) return error;
        *out = new_address_text(text, *record);
        return *out ? 0 : no_memory;
    });
}

template <class Char> Char* value_text(HKEY key, const std::wstring& name) {
    Char* text = nullptr;
    if (const auto value = read_value(key, name)) hand_over(value->text(), text);
    return text;
}

}  // namespace

int winiface_get_by_number(int position, winiface* record) {
    return look_up(record, true, [&](Search& search) { return search.by_number(position); });
}

int winiface_get_by_numberA(int position, winifaceA* record) {
    return look_up(record, true, [&](Search& search) { return search.by_number(position); });
}

int winiface_get_by_pnpid(const wchar_t* pnp_id, winiface* record) {
    return look_up(record, pnp_id, [&](Search& search) { return search.by_pnp_id(pnp_id); });
}

int winiface_get_by_pnpidA(const char* pnp_id, winifaceA* record) {
    return look_up(record, pnp_id, [&](Search& search) { return search.by_pnp_id(from_ansi(pnp_id)); });
}

int winiface_get_by_guid(const GUID* guid, winiface* record) {
    return look_up(record, guid, [&](Search& search) { return search.by_guid(*guid); });
}

int winiface_get_by_guidA(const GUID* guid, winifaceA* record) {
    return look_up(record, guid, [&](Search& search) { return search.by_guid(*guid); });
}

int winiface_get_by_type(int reserved, int media_subtype, winiface* record) {
    return look_up(record, reserved == 0, [&](Search& search) { return search.by_type(media_subtype); });
}

int winiface_get_by_typeA(int reserved, int media_subtype, winifaceA* record) {
    return look_up(record, reserved == 0, [&](Search& search) { return search.by_type(media_subtype); });
}

int winiface_get_by_type_number(int reserved, int media_subtype, int position, winiface* record) {
    return look_up(record, reserved == 0,
                   [&](Search& search) { return search.by_type_number(media_subtype, position); });
}

int winiface_get_by_type_numberA(int reserved, int media_subtype, int position, winifaceA* record) {
    return look_up(record, reserved == 0,
                   [&](Search& search) { return search.by_type_number(media_subtype, position); });
}

int winiface_get_num_adapters(int* count) {
    if (!count) return kRefused;
    const auto table = interface_table();
    if (table.error()) return table.out_of_memory() ? kRefused : table.error();
    *count = table->NumAdapters;
    return ERROR_SUCCESS;
}

int winiface_check_nic(const IP_INTERFACE_INFO* table, const wchar_t* braced_guid, int* if_index) {
    const auto index = table && braced_guid ? interface_index(*table, braced_guid, equals_nocase) : std::nullopt;
    if (index && if_index) *if_index = *index;
    return index.has_value();
}

int winiface_get_admin_status(const winiface* record, int* status) {
    return read_status(record, &MIB_IFROW::dwAdminStatus, status);
}

int winiface_get_oper_status(const winiface* record, int* status) {
    return read_status(record, &MIB_IFROW::dwOperStatus, status);
}

int winiface_set_admin_status(const winiface* record, int status) {
    if (!record) return kRefused;
    MIB_IFROW row;
    if (const int error = read_row(record->if_index, row)) return error;
    row.dwAdminStatus = status;
    return static_cast<int>(SetIfEntry(&row));
}

int winiface_hwaddr_to_string(const winiface* record, wchar_t** text) {
    return address_text(record, hardware_address, ERROR_NOT_ENOUGH_MEMORY, text);
}

int winiface_hwaddr_to_stringA(const winifaceA* record, char** text) {
    return address_text(record, hardware_address, ERROR_NOT_ENOUGH_MEMORY, text);
}

int winiface_ipaddr_to_string(const winiface* record, wchar_t** text) {
    return address_text(record, ip_address, kRefused, text);
}

int winiface_ipaddr_to_stringA(const winifaceA* record, char** text) {
    return address_text(record, ip_address, kRefused, text);
}

wchar_t* regval_get_sz(HKEY key, const wchar_t* name) {
    return guarded(nullptr, [&] { return value_text<wchar_t>(key, name ? name : L""); });
}

char* regval_get_szA(HKEY key, const char* name) {
    return guarded(nullptr, [&] { return value_text<char>(key, from_ansi(name ? name : "")); });
}
