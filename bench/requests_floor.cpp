// requests_floor PORT FILE: the least that a program of many store requests could do. It sends each line of the
// file as one request over one connection and reads the reply before the next.
#include <winsock2.h>

#include <string>

#include "base/files.h"
#include "base/socket.h"
#include "base/text.h"

using namespace vemo;

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const auto requests = read_file(argv[2]);
    const Winsock winsock;
    const UniqueSocket store(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{AF_INET, htons(static_cast<u_short>(std::stoi(argv[1])))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!requests || !store || connect(store.get(), reinterpret_cast<sockaddr*>(&address), sizeof address)) return 1;

    for (const std::string& line : split_lines(*requests)) {
        const std::string request = line + '\n';
        if (send(store.get(), request.data(), static_cast<int>(request.size()), 0) <= 0) return 1;
        std::string reply;
        char buffer[8192];
        while (!reply.ends_with('\n')) {
            const int size = recv(store.get(), buffer, sizeof buffer, 0);
            if (size <= 0) return 1;
            reply.append(buffer, size);
        }
    }
    return 0;
}
