// A service's control pipe on the servers' own code: "control_pipe NAME". It answers a request with its code, the
// stop with a wait with the time it was given, and the request to show the device information with nothing.
#include <string>

#include "base/handles.h"
#include "base/pipe_server.h"

using namespace vemo;

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const PipeServer server{
        .name = std::wstring(L"\\\\.\\pipe\\") + argv[1],
        .on_request = [](std::string_view message) -> std::optional<std::string> {
            const std::optional<ControlRequest> request = parse_control_request(message);
            if (!request || request->code == 259) return std::nullopt;
            if (request->code == 257 && !request->arguments.empty()) return request->arguments[0];
            return std::to_string(request->code);
        },
    };
    const UniqueHandle never = make_event();
    return static_cast<int>(server.serve(never.get()));
}
