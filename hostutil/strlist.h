// Lists of strings on the process heap. Appending returns the head; the list stays as it was when memory runs out.
// The "unique" forms skip a string that is there already, in any case.
#pragma once

extern "C" {

struct strlist {
    wchar_t* text;
    strlist* next;
};

// These take the string over; a skipped one is freed.
strlist* strlist_append(strlist* list, wchar_t* text);
strlist* strlist_append_unique(strlist* list, wchar_t* text);

// These append a copy.
strlist* strlist_append_new(strlist* list, const wchar_t* text);
strlist* strlist_append_unique_new(strlist* list, const wchar_t* text);

void strlist_free(strlist* list);
}
