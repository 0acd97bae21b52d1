// Agent trees over the store client's byte streams. The program links a build of the client.
#pragma once

#include <cctype>

#include "cfgstore/client/uio.h"
#include "cfgstore/vlist/text.h"

namespace vemo {

class StreamSource : public cfgstore::ByteSource {
public:
    explicit StreamSource(uio_t* stream) : stream_(stream) {}
    int next_byte() override { return uio_get_byte(stream_); }

private:
    uio_t* stream_;
};

[[nodiscard]] inline int vlist_parse(uio_t* stream, int flags, vlist_list& tree) {
    StreamSource source(stream);
    return vlist_parse(source, flags, tree);
}

// False when the stream did not take the whole tree. vlist_send also flushes.
[[nodiscard]] inline bool vlist_write(uio_t* stream, const vlist_list& list) {
    return cfg::queue_text(stream, vlist_to_text(list));
}
inline bool vlist_send(uio_t* stream, const vlist_list& list) {
    return vlist_write(stream, list) && uio_flush(stream) == 0;
}

// Reads the first word of a store reply: 0 for "ACK", 1 for "NAK", else -1.
[[nodiscard]] inline int store_reply_type(uio_t* stream) {
    int byte = uio_get_byte(stream);
    while (byte >= 0 && std::isspace(byte)) byte = uio_get_byte(stream);
    std::string word(1, static_cast<char>(byte));
    while (word.size() < 3) word += static_cast<char>(uio_get_byte(stream));
    return word == "ACK" ? 0 : word == "NAK" ? 1 : -1;
}

}  // namespace vemo
