#include "hostutil/uwf.h"

#include <algorithm>
#include <cstdlib>

#include "base/boundary.h"
#include "base/encoding.h"
#include "base/handles.h"
#include "base/pipe_client.h"
#include "base/text.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/os.h"

using namespace vemo;

namespace {

constexpr wchar_t kPipe[] = L"\\\\.\\pipe\\SVemoUwfMgmt";
constexpr size_t kMessageCharacters = 780;
constexpr DWORD kPipeWaitMs = 1000;
constexpr int kPollMs = 300;

// The first two fields of a reply, as far as it has them.
struct Reply {
    std::optional<int> result;
    std::optional<int> value;
};

// Takes the next field off `rest`. Codes beyond 31 bits, such as those of WMI, keep their bits.
std::optional<int> take_number(const wchar_t*& rest) {
    if (!*rest) return std::nullopt;
    const std::wstring field(rest, std::wcscspn(rest, L"\t"));
    rest += field.size();
    if (*rest) ++rest;
    return static_cast<int>(std::wcstoll(field.c_str(), nullptr, 10));
}

std::optional<Reply> uwf_pipe_request(std::wstring request) {
    if (request.size() >= kMessageCharacters) return std::nullopt;
    request.resize(kMessageCharacters);
    constexpr DWORD kBytes = kMessageCharacters * sizeof(wchar_t);
    // The service answers once the filter has done what it was asked, which has no bound that we could know.
    const std::optional<std::string> bytes = call_pipe(kPipe, utf16_bytes(request), kBytes, kPipeWaitMs, INFINITE);
    if (!bytes) return std::nullopt;
    const std::wstring reply = from_utf16_bytes(*bytes);
    const wchar_t* rest = reply.c_str();
    return Reply{take_number(rest), take_number(rest)};
}

bool append_field(std::wstring& request, const wchar_t* text) {
    // A tab would give the service one more argument.
    if (!text || std::wcschr(text, L'\t')) return false;
    request.append(L"\t").append(text);
    return true;
}

bool append_field(std::wstring& request, std::integral auto number) {
    return append_field(request, std::to_wstring(number).c_str());
}

std::optional<Reply> ask(int code, auto... arguments) {
    return guarded(std::nullopt, [&] {
        std::wstring request = std::to_wstring(code);
        return (append_field(request, arguments) && ...) ? uwf_pipe_request(request) : std::nullopt;
    });
}

int order(int code, auto... arguments) {
    const auto reply = ask(code, arguments...);
    return reply ? reply->result.value_or(-1) : 1;
}

int question(int code, auto... arguments) { return ask(code, arguments...).value_or(Reply()).result.value_or(-1); }

int search(int code, auto... arguments) { return ask(code, arguments...).value_or(Reply()).result.value_or(0); }

int reading(int code, int* value) {
    const auto reply = ask(code);
    if (!reply) return 1;
    if (reply->result && value) *value = reply->value.value_or(-1);
    return reply->result.value_or(-1);
}

}  // namespace

int isVemoUwfConfigurationServiceAvailable() {
    if (isOsWindows7OrAbove()) return xpFileExists(keyvallist_ValueByKey(L"svemo_uwf_mgmt_running_ini"));
    const HeapPtr<wchar_t> ram_drive(getVemoConfigPath(L"RAMDRIVE"));
    return ram_drive && guarded(0, [&] {
               return xpFileExists(format(L"%sstates\\svemo_uwf_mgmt_running.ini", ram_drive.get()).c_str());
           });
}

int waitUntilVemoUwfConfigurationServiceIsAvailable(int limit_ms) {
    const bool for_ever = limit_ms == -1;
    int pauses = std::max(limit_ms / kPollMs, 1);
    while (!isVemoUwfConfigurationServiceAvailable()) {
        if (!for_ever && pauses-- == 0) return 0;
        Sleep(for_ever ? kPollMs : std::clamp(limit_ms, 0, kPollMs));
    }
    return 1;
}

int libUwfFilterEnable() { return order(300); }
int libUwfFilterDisable() { return order(301); }
int libUwfFilterResetSettings() { return order(302); }
int libUwfFilterCurrentEnabled() { return question(303); }
int libUwfFilterNextEnabled() { return question(304); }
int libUwfOverlaySetWarningThreshold(unsigned size) { return order(305, size); }
int libUwfOverlaySetCriticalThreshold(unsigned size) { return order(306, size); }
int libUwfOverlayConfigSetType(unsigned type) { return order(307, type); }
int libUwfOverlayConfigSetMaximumSize(unsigned size) { return order(308, size); }
int libUwfOverlayConfigGetTypeCurrentSession(int* type) { return reading(309, type); }
int libUwfOverlayConfigGetTypeNextSession(int* type) { return reading(310, type); }
int libUwfOverlayConfigGetMaximumSizeCurrentSession(int* size) { return reading(311, size); }
int libUwfOverlayConfigGetMaximumSizeNextSession(int* size) { return reading(312, size); }
int libUwfRegistryFilterGetPersistDomainSecretKeyNextSession() { return question(313); }
int libUwfRegistryFilterGetPersistTscalNextSession() { return question(314); }
int libUwfRegistryFilterGetPersistDomainSecretKeyCurrentSession() { return question(315); }
int libUwfRegistryFilterGetPersistTscalCurrentSession() { return question(316); }
int libUwfRegistryFilterAddExclusion(const wchar_t* key) { return order(317, key); }
int libUwfRegistryFilterRemoveExclusion(const wchar_t* key) { return order(318, key); }
int libUwfRegistryFilterFindExclusionCurrentSession(const wchar_t* key) { return search(319, key); }
int libUwfRegistryFilterFindExclusionNextSession(const wchar_t* key) { return search(320, key); }
int libUwfRegistryFilterCountExclusionsCurrentSession() { return question(321); }
int libUwfRegistryFilterCountExclusionsNextSession() { return question(322); }
int libUwfRegistryFilterRemoveAllExclusions() { return order(323); }
int libUwfVolumeProtect(const wchar_t* volume) { return order(324, volume); }
int libUwfVolumeUnprotect(const wchar_t* volume) { return order(325, volume); }
int libUwfVolumeSetBindByDriveLetter(const wchar_t* volume, int bind) { return order(326, volume, bind); }
int libUwfVolumeAddExclusion(const wchar_t* volume, const wchar_t* path) { return order(327, volume, path); }
int libUwfVolumeRemoveExclusion(const wchar_t* volume, const wchar_t* path) { return order(328, volume, path); }
int libUwfVolumeRemoveAllExclusions(const wchar_t* volume) { return order(329, volume); }
int libUwfVolumeFindExclusionCurrentSession(const wchar_t* volume, const wchar_t* path) {
    return search(330, volume, path);
}
int libUwfVolumeFindExclusionNextSession(const wchar_t* volume, const wchar_t* path) {
    return search(331, volume, path);
}
int libUwfVolumeCountExclusionsCurrentSession(const wchar_t* volume) { return question(332, volume); }
int libUwfVolumeCountExclusionsNextSession(const wchar_t* volume) { return question(333, volume); }
int libUwfVolumeGetBindingCurrentSession(const wchar_t* volume) { return question(334, volume); }
int libUwfVolumeGetBindingNextSession(const wchar_t* volume) { return question(335, volume); }
int libUwfVolumeIsProtectedCurrentSession(const wchar_t* volume) { return question(336, volume); }
int libUwfVolumeIsProtectedNextSession(const wchar_t* volume) { return question(337, volume); }
int libUwfVolumeIsConfiguredCurrentSession(const wchar_t* volume) { return search(338, volume); }
int libUwfVolumeIsConfiguredNextSession(const wchar_t* volume) { return search(339, volume); }
