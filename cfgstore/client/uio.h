// Buffered byte streams over a descriptor that the stream's creator owns and closes.
#pragma once

#include <winsock2.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { UIO_SOCKET = 0, UIO_UDP = 1, UIO_FILE = 2, UIO_SSL = 3 };
enum { UIO_READ_BUFFERED = 1, UIO_WRITE_BUFFERED = 2 };

// How a UIO_SSL stream reaches its connection. Both calls return the number of bytes moved, or 0 or less.
typedef struct uio_transport {
    void* connection;
    int (*read)(void* connection, void* data, int size);
    int (*write)(void* connection, const void* data, int size);
} uio_transport;

typedef struct uio_t {
    int descriptor;
    struct sockaddr_in peer;  // UIO_UDP writes to it; every read replaces it with the sender
    int kind;
    int flags;
    char* read_buffer;
    int read_size;
    int read_position;
    int read_available;
    char* write_buffer;
    int write_size;
    int write_start;
    int write_pending;

    uio_transport transport;
    int latin1;                  // set to 1 when the peer speaks Latin-1; the caller goes on reading and writing UTF-8
    unsigned char latin1_trail;  // second UTF-8 byte of the character being read
    unsigned char latin1_lead;   // first UTF-8 byte of the character being written
} uio_t;

// A new stream, or NULL. It can read only with UIO_READ_BUFFERED and write only with UIO_WRITE_BUFFERED.
uio_t* uio_new_socket(int socket, int flags);
uio_t* uio_new_udp_socket(int socket, const struct sockaddr_in* peer, int flags);
uio_t* uio_new_file(int descriptor, int flags);
// Static build only; the agent makes its TLS streams with it.
uio_t* uio_new_transport(uio_transport transport, int flags);

// Frees the stream and drops unflushed bytes. The descriptor stays open.
void uio_destroy(uio_t* stream);

// The next byte, 0 to 255, or -1 at the end of the stream or on an error.
int uio_get_byte(uio_t* stream);

// These return 0 or -1. Bytes that could not be sent stay pending.
int uio_put_byte(uio_t* stream, int byte);
int uio_put_string_chain(uio_t* stream, ...) __attribute__((sentinel));
int uio_flush(uio_t* stream);

#ifdef __cplusplus
}

#include <algorithm>
#include <memory>
#include <string_view>

namespace vemo::cfg {

struct StreamDeleter {
    void operator()(uio_t* stream) const { uio_destroy(stream); }
};
using UniqueStream = std::unique_ptr<uio_t, StreamDeleter>;

inline constexpr int kReadAndWrite = UIO_READ_BUFFERED | UIO_WRITE_BUFFERED;

[[nodiscard]] inline bool queue_text(uio_t* stream, std::string_view text) {
    return std::ranges::all_of(text, [&](char c) { return uio_put_byte(stream, c) == 0; });
}

[[nodiscard]] inline bool send_text(uio_t* stream, std::string_view text) {
    return queue_text(stream, text) && uio_flush(stream) == 0;
}

}  // namespace vemo::cfg
#endif
