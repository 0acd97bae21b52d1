// MD5 digests as RFC 1321 defines them.
#pragma once

#include <cstdint>

extern "C" {

struct md5_state {
    uint32_t count[2];  // bits hashed, low word first
    uint32_t abcd[4];
    uint8_t buffer[64];
};

void md5_init(md5_state* state);
// A count of 0 or less adds nothing.
void md5_append(md5_state* state, const void* data, int count);
void md5_finish(md5_state* state, uint8_t digest[16]);

// 0 with the digest; 1 when the file cannot be opened and -1 when it cannot be read, both with the reason in the
// last error and the digest untouched.
int md5digest_file(const wchar_t* path, uint8_t digest[16]);
int md5digest_fileA(const char* path, uint8_t digest[16]);
}
