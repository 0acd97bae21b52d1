// store_floor PORT [FILE...]: the least that a store could do. It serves each connection on a thread of its own, as
// the store serves its clients side by side. It echoes what it receives, and before each echo it writes, flushes and
// renames a copy of every file.
#include <winsock2.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/socket.h"
#include "base/thread.h"

using namespace vemo;

namespace {

struct File {
    std::wstring sibling;
    std::wstring copy;
    std::string content;
};

bool rewrite(const File& file) {
    UniqueHandle handle(CreateFileW(file.sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!write_all(handle.get(), file.content) || !FlushFileBuffers(handle.get())) return false;
    handle.reset();
    return MoveFileExW(file.sibling.c_str(), file.copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// One writer at a time, as the store has.
std::mutex writing;

bool rewrite_all(const std::vector<File>& files) {
    const std::scoped_lock lock(writing);
    for (const File& file : files) {
        if (!rewrite(file)) return false;
    }
    return true;
}

void echo(const UniqueSocket& client, const std::vector<File>& files) {
    char buffer[4096];
    for (int size; (size = recv(client.get(), buffer, sizeof buffer, 0)) > 0;) {
        if (!rewrite_all(files)) ExitProcess(1);
        send(client.get(), buffer, size, 0);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<File> files;
    for (const std::wstring& path : std::vector<std::wstring>(argv + 2, argv + argc)) {
        files.push_back({path + L".floor~", path + L".floor", read_file(path).value()});
    }

    const Winsock winsock;
    const UniqueSocket listener(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{AF_INET, htons(std::stoi(argv[1]))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) || listen(listener.get(), 1))
        return 1;

    while (UniqueSocket accepted{accept(listener.get(), nullptr, nullptr)}) {
        auto client = std::make_shared<UniqueSocket>(std::move(accepted));
        if (!start_detached([client, &files] { echo(*client, files); })) return 1;
    }
    return 1;
}
