#include "cfgstore/client/dbuf.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The record is a C one whose owner may hold it anywhere, so its memory is the C library's.

dbuf_t* dbuf_new(int capacity) {
    auto* buffer = static_cast<dbuf_t*>(std::malloc(sizeof(dbuf_t)));
    if (dbuf_allocate(buffer, capacity) == 0) return buffer;
    std::free(buffer);
    return nullptr;
}

void dbuf_delete(dbuf_t* buffer) {
    dbuf_free_buffer(buffer);
    std::free(buffer);
}

int dbuf_allocate(dbuf_t* buffer, int capacity) {
    if (!buffer) return -EINVAL;
    *buffer = {};
    if (capacity <= 0) return 0;
    buffer->data = static_cast<char*>(std::malloc(capacity));
    if (!buffer->data) return -ENOMEM;
    buffer->capacity = capacity;
    return 0;
}

int dbuf_free_buffer(dbuf_t* buffer) {
    if (!buffer) return -EINVAL;
    std::free(buffer->data);
    *buffer = {};
    return 0;
}

int dbuf_append_string(dbuf_t* buffer, const char* text) {
    if (!buffer || !text) return -EINVAL;
    const size_t count = std::strlen(text);
    if (count == 0) return 0;
    const size_t length = buffer->length + count;
    if (length >= static_cast<size_t>(buffer->capacity)) {
        void* grown = length <= INT_MAX / 2 ? std::realloc(buffer->data, 2 * length) : nullptr;
        if (!grown) return -ENOMEM;
        buffer->data = static_cast<char*>(grown);
        buffer->capacity = static_cast<int>(2 * length);
    }
    std::copy_n(text, count, buffer->data + buffer->length);
    buffer->length = static_cast<int>(length);
    return 0;
}

int dbuf_get_string(const dbuf_t* buffer, unsigned start, unsigned count, char* destination, unsigned size) {
    if (!buffer) return -EINVAL;
    const auto length = static_cast<unsigned>(buffer->length);
    if (count == 0 || count >= size || start > length || count > length - start) return 0;
    *std::copy_n(buffer->data + start, count, destination) = '\0';
    return static_cast<int>(count);
}

int dbuf_print(const dbuf_t* buffer, FILE* file) {
    if (!buffer) return -EINVAL;
    int result = 0;
    for (int i = 0; i < buffer->length; ++i) result = std::fputc(buffer->data[i], file);
    return result;
}
