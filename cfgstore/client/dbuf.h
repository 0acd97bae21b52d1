// A growable byte buffer. Its data is not terminated.
#pragma once

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dbuf_t {
    char* data;
    int capacity;
    int length;
} dbuf_t;

// A new empty buffer, or NULL. Free it with dbuf_delete, which accepts NULL.
dbuf_t* dbuf_new(int capacity);
void dbuf_delete(dbuf_t* buffer);

// The same for a record that the caller holds. These three return 0, -22 for a NULL record or -12 without memory.
int dbuf_allocate(dbuf_t* buffer, int capacity);
int dbuf_free_buffer(dbuf_t* buffer);
int dbuf_append_string(dbuf_t* buffer, const char* text);

// Copies `count` bytes from `start` and terminates them. Returns the count, or 0 when they do not exist or do not fit.
int dbuf_get_string(const dbuf_t* buffer, unsigned start, unsigned count, char* destination, unsigned size);

// Returns the result of writing the last character, 0 for an empty buffer.
int dbuf_print(const dbuf_t* buffer, FILE* file);

#ifdef __cplusplus
}
#endif
