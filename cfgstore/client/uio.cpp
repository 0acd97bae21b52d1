#include "cfgstore/client/uio.h"

#include <io.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "cfgstore/client/error_log.h"

using namespace vemo;

namespace {

constexpr int kBufferSize = 4096;

// A stream and its buffers are one allocation.
struct Stream : uio_t {
    char input[kBufferSize];
    char output[kBufferSize];
};

uio_t* new_stream(const char* constructor, int kind, int descriptor, int flags) {
    std::unique_ptr<Stream> stream;
    try {
        stream = std::make_unique<Stream>();
    } catch (const std::bad_alloc&) {
        const std::string message = std::string(constructor) + "(): malloc failed\n";
        std::fputs(message.c_str(), stderr);
        cfg::log_error(message);
        return nullptr;
    }
    stream->descriptor = descriptor;
    stream->kind = kind;
    stream->flags = flags;
    if (flags & UIO_READ_BUFFERED) {
        stream->read_buffer = stream->input;
        stream->read_size = kBufferSize;
    }
    if (flags & UIO_WRITE_BUFFERED) {
        stream->write_buffer = stream->output;
        stream->write_size = kBufferSize;
    }
    return stream.release();
}

int read_some(uio_t& s) {
    int peer_size = sizeof s.peer;
    switch (s.kind) {
        case UIO_SOCKET:
            return recv(s.descriptor, s.read_buffer, s.read_size, 0);
        case UIO_UDP:
            return recvfrom(s.descriptor, s.read_buffer, s.read_size, 0, reinterpret_cast<sockaddr*>(&s.peer),
                            &peer_size);
        case UIO_FILE:
            return _read(s.descriptor, s.read_buffer, s.read_size);
        default:
            return s.transport.read(s.transport.connection, s.read_buffer, s.read_size);
    }
}

int write_some(const uio_t& s) {
    const auto* peer = reinterpret_cast<const sockaddr*>(&s.peer);
    switch (s.kind) {
        case UIO_SOCKET:
            return send(s.descriptor, s.write_buffer, s.write_pending, 0);
        case UIO_UDP:
            return sendto(s.descriptor, s.write_buffer, s.write_pending, 0, peer, sizeof s.peer);
        case UIO_FILE:
            return _write(s.descriptor, s.write_buffer, s.write_pending);
        default:
            return s.transport.write(s.transport.connection, s.write_buffer, s.write_pending);
    }
}

bool refill(uio_t& s) {
    s.read_position = 0;
    if (s.read_size == 0) {
        errno = WSAENOBUFS;
        return false;
    }
    const int count = read_some(s);
    s.read_available = count > 0 ? count : 0;
    return count > 0;
}

// The Latin-1 byte that this UTF-8 byte completes, or -1. Characters without a Latin-1 form complete none.
int complete_latin1(uio_t& s, unsigned char byte) {
    const unsigned char lead = std::exchange(s.latin1_lead, byte == 0xC2 || byte == 0xC3 ? byte : 0);
    if (byte < 0x80) return byte;
    if (lead == 0 || (byte & 0xC0) != 0x80) return -1;
    return (lead & 0x03) << 6 | (byte & 0x3F);
}

}  // namespace

uio_t* uio_new_socket(int socket, int flags) { return new_stream("uio_new_socket", UIO_SOCKET, socket, flags); }

uio_t* uio_new_udp_socket(int socket, const sockaddr_in* peer, int flags) {
    uio_t* stream = new_stream("uio_new_udp_socket", UIO_UDP, socket, flags);
    if (stream && peer) stream->peer = {AF_INET, peer->sin_port, peer->sin_addr, {}};
    return stream;
}

uio_t* uio_new_file(int descriptor, int flags) { return new_stream("uio_new_file", UIO_FILE, descriptor, flags); }

uio_t* uio_new_transport(uio_transport transport, int flags) {
    uio_t* stream = new_stream("uio_new_ssl", UIO_SSL, -1, flags);
    if (stream) stream->transport = transport;
    return stream;
}

void uio_destroy(uio_t* stream) { const std::unique_ptr<Stream> owner(static_cast<Stream*>(stream)); }

// Latin-1 is converted on the way out of the buffer, so that switching it on also covers bytes already received.
int uio_get_byte(uio_t* stream) {
    if (!stream) return -1;
    if (stream->latin1_trail) return std::exchange(stream->latin1_trail, 0);
    if (stream->read_available == 0 && !refill(*stream)) return -1;
    --stream->read_available;
    const auto byte = static_cast<unsigned char>(stream->read_buffer[stream->read_position++]);
    if (!stream->latin1 || byte < 0x80) return byte;
    stream->latin1_trail = 0x80 | (byte & 0x3F);
    return 0xC0 | byte >> 6;
}

int uio_put_byte(uio_t* stream, int byte) {
    if (!stream || stream->write_size == 0) return -1;
    if (stream->write_pending == stream->write_size && uio_flush(stream) != 0) return -1;
    if (stream->latin1) {
        byte = complete_latin1(*stream, static_cast<unsigned char>(byte));
        if (byte < 0) return 0;
    }
    stream->write_buffer[stream->write_pending++] = static_cast<char>(byte);
    return 0;
}

int uio_put_string_chain(uio_t* stream, ...) {
    va_list texts;
    va_start(texts, stream);
    int result = 0;
    for (const char* text = va_arg(texts, const char*); text && result == 0; text = va_arg(texts, const char*)) {
        while (*text && result == 0) result = uio_put_byte(stream, *text++);
    }
    va_end(texts);
    return result;
}

int uio_flush(uio_t* stream) {
    if (!stream) return -1;
    while (stream->write_pending > 0) {
        const int count = write_some(*stream);
        if (count <= 0) return -1;
        stream->write_pending -= count;
        std::memmove(stream->write_buffer, stream->write_buffer + count, stream->write_pending);
    }
    return 0;
}
