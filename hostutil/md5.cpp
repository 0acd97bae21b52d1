#include "hostutil/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/handles.h"

using namespace vemo;

namespace {

static_assert(std::endian::native == std::endian::little, "words are copied from and to bytes as they are");

constexpr size_t kBlockSize = sizeof md5_state::buffer;

// The integer part of 2^32 * |sin(step + 1)|.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void digest_block(uint32_t (&abcd)[4], const uint8_t* block) {
    uint32_t words[16];
    std::memcpy(words, block, kBlockSize);
    auto [a, b, c, d] = abcd;
#pragma GCC unroll 64
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        const uint32_t mixed[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const int word[] = {step, 5 * step + 1, 3 * step + 5, 7 * step};
        const uint32_t sum = a + mixed[round] + kSines[step] + words[word[round] % 16];
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kShifts[round][step % 4]);
    }
    abcd[0] += a;
    abcd[1] += b;
    abcd[2] += c;
    abcd[3] += d;
}

size_t buffered_bytes(const md5_state& state) { return state.count[0] / 8 % kBlockSize; }

void count_bytes(md5_state& state, size_t count) {
    const uint64_t bits = (uint64_t{state.count[1]} << 32 | state.count[0]) + uint64_t{count} * 8;
    std::memcpy(state.count, &bits, sizeof bits);
}

}  // namespace

void md5_init(md5_state* state) {
    if (state) *state = {{0, 0}, {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, {}};
}

void md5_append(md5_state* state, const void* data, int count) {
    if (!state || !data || count <= 0) return;
    const auto* next = static_cast<const uint8_t*>(data);
    for (size_t left = count; left > 0;) {
        const size_t buffered = buffered_bytes(*state);
        const size_t taken = std::min(left, kBlockSize - buffered);
        std::memcpy(state->buffer + buffered, next, taken);
        count_bytes(*state, taken);
        if (buffered + taken == kBlockSize) digest_block(state->abcd, state->buffer);
        next += taken;
        left -= taken;
    }
}

void md5_finish(md5_state* state, uint8_t digest[16]) {
    if (!state || !digest) return;
    const uint32_t bits[] = {state->count[0], state->count[1]};
    const uint8_t padding[kBlockSize] = {0x80};
    const size_t zeros = (2 * kBlockSize - sizeof bits - 1 - buffered_bytes(*state)) % kBlockSize;
    md5_append(state, padding, static_cast<int>(1 + zeros));
    md5_append(state, bits, sizeof bits);
    std::memcpy(digest, state->abcd, sizeof state->abcd);
}

int md5digest_file(const wchar_t* path, uint8_t digest[16]) {
    if (!path || !digest) return 1;
    const UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return 1;
    md5_state state;
    md5_init(&state);
    uint8_t piece[4096];
    DWORD count = 0;
    do {
        if (!ReadFile(file.get(), piece, sizeof piece, &count, nullptr)) return -1;
        md5_append(&state, piece, static_cast<int>(count));
    } while (count > 0);
    md5_finish(&state, digest);
    return 0;
}

int md5digest_fileA(const char* path, uint8_t digest[16]) {
    return guarded(1, [&] { return path ? md5digest_file(from_ansi(path).c_str(), digest) : 1; });
}
