#include "cfgstore/daemon/ports.h"

#include <atomic>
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
constexpr long kStopCheckMicroseconds = 250'000;
constexpr DWORD kPauseAfterFailureMs = 10;
// A client that takes no reply for this long has gone; the agent gives its peers as long.
constexpr int kSendPatienceMs = 30'000;

int descriptor_of(const UniqueSocket& socket) { return static_cast<int>(socket.get()); }

// select's answer for one socket within the stop check's time: 1 when it is readable, 0, or SOCKET_ERROR.
int wait_readable(SOCKET socket) {
    fd_set readable{1, {socket}};
    timeval patience{0, kStopCheckMicroseconds};
    return select(0, &readable, nullptr, nullptr, &patience);
}

// A listener with a connection to accept. A failing select is tried again, after a pause that keeps it from spinning.
bool pending_connection(const UniqueSocket& listener) {
    const int ready = wait_readable(listener.get());
    if (ready == SOCKET_ERROR) Sleep(kPauseAfterFailureMs);
    return ready == 1;
}

class SocketConnection final : public Connection {
public:
    // With `stopping`, a read waits for the client only until that is set, and then ends the connection as a
    // closed store does: a request that was coming is not served by halves.
    SocketConnection(uio_t* stream, SOCKET socket, const std::atomic<bool>* stopping)
        : stream_(stream), socket_(socket), stopping_(stopping) {}

    int next_byte() override {
        if (stopping_) {
            // A failing select leaves it to the read to report the failure.
            while (stream_->read_available == 0 && wait_readable(socket_) == 0) {
                if (*stopping_) throw StoreClosed{};
            }
            if (*stopping_) throw StoreClosed{};
        }
        return uio_get_byte(stream_);
    }
    bool send(std::string_view reply) override {
        unsent_ = !cfg::send_text(stream_, reply);
        return !unsent_;
    }

    // A reply could not be sent, within the patience given.
    [[nodiscard]] bool unsent() const { return unsent_; }

private:
    uio_t* stream_;
    SOCKET socket_;
    const std::atomic<bool>* stopping_;
    bool unsent_ = false;
};

// Returns false when the client took a reply too long, or not at all: it has gone, and waits for nothing more.
bool serve_on(SOCKET client, Store& store, Access access, const std::atomic<bool>* stopping = nullptr) {
    // A reply is flushed when it is complete; its last piece should not wait for an acknowledgement.
    const BOOL on = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    icnet_socket_set_write_timeout(static_cast<int>(client), kSendPatienceMs);

    const cfg::UniqueStream stream{uio_new_socket(static_cast<int>(client), cfg::kReadAndWrite)};
    if (!stream) {
        xplogErrA("Error: Not enough memory.\n");
        return true;
    }
    SocketConnection connection(stream.get(), client, stopping);
    guarded([&] { dispatch_connection(connection, store, access); });
    return !connection.unsent();
}

void serve_connection(UniqueSocket client, Store& store, Access access) {
    if (serve_on(client.get(), store, access)) icnet_socket_close(static_cast<int>(client.release()));
}

// Each read-only client has a thread of its own, so that one that stalls holds nobody else up.
void serve_readonly_connection(UniqueSocket client, const std::shared_ptr<Store>& store) {
    // Shared, since a thread's body must be copyable; if no thread starts, the socket is closed here.
    auto socket = std::make_shared<UniqueSocket>(std::move(client));
    if (!start_detached([socket, store] { serve_connection(std::move(*socket), *store, Access::read); }))
        xplogErrA("Could not start thread: %ld\n.", static_cast<long>(GetLastError()));
}

// Empty after a stop, or when the port stayed refused for as long as a connection of a former run can hold it.
UniqueSocket listen_patiently_on(int port, const std::function<bool()>& stop_requested, const char* refused) {
    return UniqueSocket(open_listener_patiently(
        [port] { return static_cast<SOCKET>(icnet_open_server_port(port, true, kBacklog)); }, stop_requested,
        [refused] { xplogErrA("%s. Try again. (Code: %ld)", refused, kFailure); }));
}

UniqueSocket accept_on(const UniqueSocket& listener) {
    return UniqueSocket(icnet_socket_accept(descriptor_of(listener), nullptr));
}

// Serves the read-write port on a thread of its own, one connection at a time; the next waits in the backlog. The
// service thread meanwhile serves the readers and notices a stop, even while a writer is connected and says nothing.
class WriterLine {
public:
    WriterLine(const UniqueSocket& listener, std::shared_ptr<Store> store)
        : listener_(listener), store_(std::move(store)), thread_(start_thread([this] { run(); })) {}
    WriterLine(const WriterLine&) = delete;
    WriterLine& operator=(const WriterLine&) = delete;
    // Ends the connection being served at its next read, or once a reply that its client does not take has run out
    // of patience, and waits for the thread.
    ~WriterLine() {
        stopping_ = true;
        join_thread(thread_);
    }

    [[nodiscard]] bool started() const { return static_cast<bool>(thread_); }

private:
    void run() {
        while (!stopping_) {
            if (!pending_connection(listener_)) continue;
            if (UniqueSocket client = accept_on(listener_)) serve(client.get());
        }
    }

    void serve(SOCKET client) {
        const bool took_replies = serve_on(client, *store_, Access::change, &stopping_);
        // The graceful close: the client may finish sending, but not past a stop.
        if (!took_replies || stopping_ || shutdown(client, SD_SEND) != 0) return;
        char dropped[512];
        while (!stopping_) {
            if (wait_readable(client) != 0 && recv(client, dropped, sizeof dropped, 0) <= 0) return;
        }
    }

    const UniqueSocket& listener_;
    const std::shared_ptr<Store> store_;
    std::atomic<bool> stopping_ = false;
    UniqueHandle thread_;  // last, so that it starts when the rest is ready
};

}  // namespace

void serve_ports(const std::shared_ptr<Store>& store, int port, const std::function<bool()>& stop_requested) {
    const UniqueSocket read_write = listen_patiently_on(port, stop_requested, "Trouble opening socket");
    if (!read_write) {
        if (!stop_requested()) xplogErrA("Trouble opening socket. Cfgstored not running!");
        return;
    }
    const UniqueSocket read_only = listen_patiently_on(port + 1, stop_requested, "Trouble opening get socket");
    if (!read_only) {
        if (!stop_requested()) xplogErrA("Trouble opening get socket (Code: %ld)", kFailure);
        return;
    }
    const WriterLine writers(read_write, store);
    if (!writers.started()) {
        xplogErrA("Could not start thread: %ld\n.", static_cast<long>(GetLastError()));
        return;
    }
    xplogInf(kLogName, L"cfgstored4: Ready to accept clients on Ports: %i and %i", port, port + 1);

    while (!stop_requested()) {
        if (!pending_connection(read_only)) continue;
        if (UniqueSocket client = accept_on(read_only)) serve_readonly_connection(std::move(client), store);
    }
}

}  // namespace vemo::cfgstore
