#include "hostutil/dhcp.h"

#include <algorithm>
#include <cstring>

#include "base/handles.h"

using namespace vemo;

namespace {

constexpr DWORD kReplySize = 4096;

void drop_reply(DHCPCAPI_PARAMS& params) {
    const HeapPtr<BYTE> reply(std::exchange(params.Data, nullptr));
    params.nBytesData = 0;
}

}  // namespace

int dhcp_request_initialize(dhcp_request* request) {
    if (!request) return ERROR_INVALID_PARAMETER;
    *request = {};
    return static_cast<int>(DhcpCApiInitialize(&request->version));
}

void dhcp_request_set_option(dhcp_request* request, int option) {
    if (request) request->params.OptionId = option;
}

void dhcp_request_set_persistent(dhcp_request* request, int persistent, const wchar_t* request_id) {
    if (!request) return;
    request->persistent = persistent;
    request->request_id = request_id;
}

int dhcp_request_perform(dhcp_request* request, const wchar_t* adapter_name) {
    if (!request || !adapter_name) return ERROR_INVALID_PARAMETER;
    drop_reply(request->params);
    auto* const adapter = const_cast<wchar_t*>(adapter_name);
    auto* const id = const_cast<wchar_t*>(request->request_id);
    if (id && !request->persistent) return static_cast<int>(DhcpUndoRequestParams(0, nullptr, adapter, id));

    HeapPtr<BYTE> reply(static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kReplySize)));
    if (!reply) return ERROR_NOT_ENOUGH_MEMORY;
    DHCPCAPI_PARAMS option = request->params;
    DWORD size = kReplySize;
    const DWORD flags = request->persistent ? DHCPCAPI_REQUEST_PERSISTENT : DHCPCAPI_REQUEST_SYNCHRONOUS;
    const DWORD error = DhcpRequestParams(flags, nullptr, adapter, nullptr, {}, {1, &option}, reply.get(), &size, id);
    if (error != ERROR_SUCCESS || !option.Data) return static_cast<int>(error);

    // The record has no field for the buffer, so the data moves to its start and `Data` stands for both.
    option.nBytesData = std::min(option.nBytesData, kReplySize);
    std::memmove(reply.get(), option.Data, option.nBytesData);
    option.Data = reply.release();
    request->params = option;
    return ERROR_SUCCESS;
}

int dhcp_client_get_option_length(const dhcp_request* request) {
    return request ? static_cast<int>(request->params.nBytesData) : 0;
}

int dhcp_client_get_option(const dhcp_request* request, char* buffer, int size) {
    if (!request || !buffer) return ERROR_INVALID_PARAMETER;
    if (dhcp_client_get_option_length(request) >= size) return ERROR_INSUFFICIENT_BUFFER;
    const auto* const data = reinterpret_cast<const char*>(request->params.Data);
    *std::copy_n(data, data ? strnlen(data, request->params.nBytesData) : 0, buffer) = '\0';
    return ERROR_SUCCESS;
}

void dhcp_request_cleanup(dhcp_request* request) {
    if (!request) return;
    drop_reply(request->params);
    DhcpCApiCleanup();
}
