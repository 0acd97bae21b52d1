#include "agent/facts/base64.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vemo {
namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using UniqueBio = std::unique_ptr<BIO, BioFree>;

// A base64 filter in front of `sink`, which it then owns.
UniqueBio base64_over(BIO* sink) {
    BIO* filter = BIO_new(BIO_f_base64());
    if (!filter || !sink) {
        BIO_free(filter);
        BIO_free(sink);
        return nullptr;
    }
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    return UniqueBio(BIO_push(filter, sink));
}

}  // namespace

std::optional<std::string> base64_encode(std::string_view bytes) {
    const UniqueBio chain = base64_over(BIO_new(BIO_s_mem()));
    if (!chain) return std::nullopt;
    if (!bytes.empty() &&
        BIO_write(chain.get(), bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
        return std::nullopt;
    }
    if (BIO_flush(chain.get()) != 1) return std::nullopt;
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(BIO_next(chain.get()), &memory);
    if (!memory) return std::nullopt;
    return std::string(memory->data, memory->length);
}

int base64_encode_text(const char* text, std::string& result) {
    if (!text) {
        errno = EINVAL;
        return -1;
    }
    std::optional<std::string> encoded = base64_encode(std::string_view(text, std::strlen(text)));
    if (!encoded) return -1;
    result = std::move(*encoded);
    return 0;
}

std::optional<std::string> base64_decode(std::string_view text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The filter skips what it does not know; refuse such text here instead.
    const size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    if (text.size() % 4 != 0 || padding > 2 ||
        text.substr(0, text.size() - padding).find_first_not_of(kAlphabet) != std::string_view::npos) {
        return std::nullopt;
    }
    if (text.empty()) return std::string();
    const UniqueBio chain = base64_over(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!chain) return std::nullopt;
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length = BIO_read(chain.get(), bytes.data(), static_cast<int>(bytes.size()));
    if (length < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

}  // namespace vemo
