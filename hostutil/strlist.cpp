#include "hostutil/strlist.h"

#include "hostutil/internal.h"
#include "hostutil/text.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

bool holds(const strlist* list, const wchar_t* text) {
    while (list && wcscasecmp(list->text, text) != 0) list = list->next;
    return list != nullptr;
}

strlist* new_node(wchar_t* text) {
    strlist* const node = text ? heap_new<strlist>() : nullptr;
    if (node) node->text = text;
    return node;
}

}  // namespace

strlist* strlist_append(strlist* list, wchar_t* text) { return append_node(list, new_node(text)); }

strlist* strlist_append_unique(strlist* list, wchar_t* text) {
    if (!holds(list, text)) return strlist_append(list, text);
    heap_free(text);
    return list;
}

strlist* strlist_append_new(strlist* list, const wchar_t* text) {
    wchar_t* const copy = text ? heap_text(text) : nullptr;
    strlist* const node = new_node(copy);
    if (copy && !node) {
        log_error(L"HeapAlloc failed");
        heap_free(copy);
    }
    return append_node(list, node);
}

strlist* strlist_append_unique_new(strlist* list, const wchar_t* text) {
    return holds(list, text) ? list : strlist_append_new(list, text);
}

void strlist_free(strlist* list) {
    while (list) {
        heap_free(list->text);
        heap_free(std::exchange(list, list->next));
    }
}
