// agent_floor idle | exit | leg PORT HOST: the least that the agent could do. "idle" waits and does nothing;
// "leg" answers each connection on PORT after it has started a bare process and made a TLS handshake with HOST.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <openssl/ssl.h>

#include <string>

#include "base/process.h"
#include "base/socket.h"

using namespace vemo;

namespace {

constexpr int kLegPort = 30001;

bool tls_round(const std::string& host) {
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(kLegPort).c_str(), nullptr, &found) != 0) return false;
    const UniqueSocket socket(::socket(AF_INET, SOCK_STREAM, 0));
    const bool connected = connect(socket.get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    freeaddrinfo(found);
    char status[10];
    if (!connected || recv(socket.get(), status, sizeof status, 0) <= 0) return false;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* connection = SSL_new(context);
    SSL_set_fd(connection, static_cast<int>(socket.get()));
    const std::string command = "<command><action>value=<floor></action></command>";
    bool done =
        SSL_connect(connection) == 1 && SSL_write(connection, command.data(), static_cast<int>(command.size())) > 0;
    std::string answer;
    char piece[4096];
    while (done && answer.find("</connectionstate>") == std::string::npos) {
        const int read = SSL_read(connection, piece, sizeof piece);
        done = read > 0;
        if (done) answer.append(piece, read);
    }
    SSL_shutdown(connection);
    SSL_free(connection);
    SSL_CTX_free(context);
    return done;
}

int serve_legs(int port, const std::string& host, const std::wstring& self) {
    const UniqueSocket listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 50) != 0)
        return 1;
    for (;;) {
        const UniqueSocket client(accept(listener.get(), nullptr, nullptr));
        if (!client) continue;
        run_process(L"\"" + self + L"\" exit");
        const std::string reply = tls_round(host) ? "<commandreply><response>value=<OK></response></commandreply>"
                                                  : "<commandreply><response>value=<ERROR></response></commandreply>";
        send(client.get(), reply.data(), static_cast<int>(reply.size()), 0);
        shutdown(client.get(), SD_SEND);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"exit") return 0;
    if (mode == L"idle") {
        Sleep(INFINITE);
        return 0;
    }
    const Winsock winsock;
    if (mode != L"leg" || argc < 4 || !winsock) return 2;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring host(argv[3]);
    return serve_legs(_wtoi(argv[2]), std::string(host.begin(), host.end()), self);
}
