#include "tray/network/adapter_query.h"

#include <winsock2.h>
// iphlpapi.h needs the types of winsock2.h.
#include <iphlpapi.h>

#include <algorithm>

#include "base/boundary.h"
#include "base/encoding.h"
#include "tray/log.h"

namespace tray {
namespace {

Adapter toAdapter(const IP_ADAPTER_INFO& info) {
    return {.description = vemo::from_ansi(info.Description),
            .address = vemo::from_ansi(info.IpAddressList.IpAddress.String),
            .gateway = vemo::from_ansi(info.GatewayList.IpAddress.String),
            .mac = formatMac({info.Address, std::min<size_t>(info.AddressLength, sizeof info.Address)})};
}

}  // namespace

bool AdapterQuery::grow(size_t size) {
    if (vemo::guarded(false, [&] { return buffer_.resize(size), true; })) return true;
    xplogErr(kLogName, L"%s%s",
             buffer_.empty() ? L"Error allocating memory needed to call GetAdaptersinfo"
                             : L"Error reallocating memory needed to call GetAdaptersinfo",
             messageEnd_.c_str());
    return false;
}

std::vector<Adapter> AdapterQuery::list() {
    const auto first = [this] { return reinterpret_cast<IP_ADAPTER_INFO*>(buffer_.data()); };
    auto size = static_cast<ULONG>(buffer_.size());
    DWORD error = GetAdaptersInfo(first(), &size);
    if (error == ERROR_BUFFER_OVERFLOW) {
        if (!grow(size)) return {};
        error = GetAdaptersInfo(first(), &size);
    }
    if (error != ERROR_SUCCESS) {
        xplogErr(kLogName, L"GetAdaptersInfo failed with error: %d%s", error, messageEnd_.c_str());
        return {};
    }
    std::vector<Adapter> adapters;
    for (const IP_ADAPTER_INFO* info = first(); info; info = info->Next) adapters.push_back(toAdapter(*info));
    return adapters;
}

}  // namespace tray
