#include "cfgstore/daemon/ports.h"

#include <memory>

#include "base/boundary.h"
#include "base/handles.h"
#include "base/socket.h"
#include "base/thread.h"
#include "cfgstore/client/icnet.h"
#include "cfgstore/client/uio.h"
#include "cfgstore/daemon/dispatch.h"
#include "cfgstore/daemon/log.h"

namespace vemo::cfgstore {
namespace {

constexpr long kFailure = -1;
constexpr int kBacklog = 10;
constexpr int kOpenAttempts = 10;
constexpr long kStopCheckMicroseconds = 250'000;
constexpr DWORD kPauseAfterFailureMs = 10;

int descriptor_of(const UniqueSocket& socket) { return static_cast<int>(socket.get()); }

class SocketConnection final : public Connection {
public:
    explicit SocketConnection(uio_t* stream) : stream_(stream) {}

    int next_byte() override { return uio_get_byte(stream_); }
    bool send(std::string_view reply) override { return cfg::send_text(stream_, reply); }

private:
    uio_t* stream_;
};

void serve_connection(UniqueSocket client, Store& store, Access access) {
    // A reply is flushed when it is complete; its last piece should not wait for an acknowledgement.
    const BOOL on = TRUE;
    setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);

    if (const cfg::UniqueStream stream{uio_new_socket(descriptor_of(client), cfg::kReadAndWrite)}) {
        SocketConnection connection(stream.get());
        guarded([&] { dispatch_connection(connection, store, access); });
    } else {
        xplogErrA("Error: Not enough memory.\n");
    }
    icnet_socket_close(static_cast<int>(client.release()));
}

// Each read-only client has a thread of its own, so that one that stalls holds nobody else up.
void serve_readonly_connection(UniqueSocket client, const std::shared_ptr<Store>& store) {
    // Shared, since a thread's body must be copyable; if no thread starts, the socket is closed here.
    auto socket = std::make_shared<UniqueSocket>(std::move(client));
    if (!start_detached([socket, store] { serve_connection(std::move(*socket), *store, Access::read); }))
        xplogErrA("Could not start thread: %ld\n.", static_cast<long>(GetLastError()));
}

UniqueSocket listen_on(int port) { return UniqueSocket(icnet_open_server_port(port, true, kBacklog)); }

UniqueSocket listen_persistently_on(int port) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (UniqueSocket listener = listen_on(port)) return listener;
        xplogErrA("Trouble opening socket. Try again. (Code: %ld)", kFailure);
    }
    xplogErrA("Trouble opening socket. Cfgstored not running!");
    return {};
}

UniqueSocket accept_if_ready(const UniqueSocket& listener, fd_set& ready) {
    if (!FD_ISSET(listener.get(), &ready)) return {};
    return UniqueSocket(icnet_socket_accept(descriptor_of(listener), nullptr));
}

}  // namespace

void serve_ports(const std::shared_ptr<Store>& store, int port, const std::function<bool()>& stop_requested) {
    const UniqueSocket read_write = listen_persistently_on(port);
    if (!read_write) return;
    const UniqueSocket read_only = listen_on(port + 1);
    if (!read_only) {
        xplogErrA("Trouble opening get socket (Code: %ld)", kFailure);
        return;
    }
    xplogInf(kLogName, L"cfgstored4: Ready to accept clients on Ports: %i and %i", port, port + 1);

    while (!stop_requested()) {
        fd_set ready{2, {read_write.get(), read_only.get()}};
        timeval patience{0, kStopCheckMicroseconds};
        if (select(0, &ready, nullptr, nullptr, &patience) == SOCKET_ERROR) {
            Sleep(kPauseAfterFailureMs);
            continue;
        }
        if (UniqueSocket client = accept_if_ready(read_only, ready))
            serve_readonly_connection(std::move(client), store);
        if (UniqueSocket client = accept_if_ready(read_write, ready))
            serve_connection(std::move(client), *store, Access::change);
    }
}

}  // namespace vemo::cfgstore
