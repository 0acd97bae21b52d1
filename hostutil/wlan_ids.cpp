// Lists of device instance ids, wide and narrow.
#include "base/boundary.h"
#include "base/encoding.h"
#include "hostutil/adapters.h"
#include "hostutil/internal.h"
#include "hostutil/wlan.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

template <class Node, class Char> Node* add(Node* list, const Char* id) {
    if (!id || std::char_traits<Char>::length(id) >= sizeof Node::id / sizeof(Char)) return nullptr;
    Node* const node = heap_new<Node>();
    if (!node) return nullptr;
    copy_cut(id, node->id, std::size(node->id));
    return append_node(list, node);
}

template <class Node, class Char> bool holds(const Node* list, const Char* id) {
    for (; list && id; list = list->next) {
        if (std::basic_string_view(id) == list->id) return true;
    }
    return false;
}

template <class Node> void free_all(Node* list) {
    while (list) heap_free(std::exchange(list, list->next));
}

template <class Node, class Char> bool add_once(Node*& list, const std::basic_string<Char>& id) {
    if (holds(list, id.c_str())) return true;
    Node* const head = add(list, id.c_str());
    if (head) list = head;
    return head != nullptr;
}

// 0 when `take` accepted the id of every wireless adapter, else -1.
int list_wireless_ids(auto take) {
    return guarded(-1, [&] {
        const UniqueKey adapters = open_key(HKEY_LOCAL_MACHINE, kNetworkClassKey, KEY_READ);
        int result = adapters ? 0 : -1;
        for (const std::wstring& adapter : subkey_names(adapters.get())) {
            const auto connection = read_connection(adapters.get(), adapter);
            if (!connection || !connection->is_wireless()) continue;
            if (!connection->pnp_id || !take(*connection->pnp_id)) result = -1;
        }
        return result;
    });
}

}  // namespace

devid_list* add_to_devid_list(devid_list* list, const wchar_t* id) { return add(list, id); }
devid_listA* add_to_devid_listA(devid_listA* list, const char* id) { return add(list, id); }

int cmp_with_devid_list(const devid_list* list, const wchar_t* id) { return holds(list, id); }
int cmp_with_devid_listA(const devid_listA* list, const char* id) { return holds(list, id); }

void free_devid_list(devid_list* list) { free_all(list); }
void free_devid_listA(devid_listA* list) { free_all(list); }

int get_wlan_diid(devid_list** list) {
    return list ? list_wireless_ids([&](const std::wstring& id) { return add_once(*list, id); }) : -1;
}

int get_wlan_diidA(devid_listA** list) {
    return list ? list_wireless_ids([&](const std::wstring& id) { return add_once(*list, to_ansi(id)); }) : -1;
}
