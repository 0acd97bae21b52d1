// The path table: where the device's files and programs are, by key. It is read once per process from the 32-bit
// view of HKLM\SOFTWARE\VEMO\AGENT\PATHS. Keys are matched with case; an unknown key gives a single blank.
#pragma once

extern "C" {

struct keyvallist {
    wchar_t* key;
    wchar_t* value;
    keyvallist* next;
};

// The text belongs to the table.
const wchar_t* keyvallist_ValueByKey(const wchar_t* key);
// The value followed by `text`, cut to 259 characters; the blank alone for an unknown key. The caller frees the block
// on the process heap.
wchar_t* keyvallist_ValueByKeyArg(const wchar_t* key, const wchar_t* text);

// Appends copies and returns the head; the list stays as it was when memory runs out.
keyvallist* keyvallist_append(keyvallist* list, const wchar_t* key, const wchar_t* value);
void keyvallist_free(keyvallist* list);

// The process's table, and what fills it: the placeholder and then the registry's values, or only the latter.
extern keyvallist* regItem;
void prepareKeyValueList();
void LoadListFromRegistry();

// Static build only. The caller frees the second one's block with free().
const char* keyvallist_ValueByKeyA(const char* key);
char* keyvallist_ValueByKeyArgA(const char* key, const char* text);
}
