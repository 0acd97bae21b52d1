#include "agent/facts/state_files.h"

#include <objbase.h>
#include <process.h>

#include <cctype>
#include <cinttypes>

#include "agent/facts/tags.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/security.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "hostutil/files.h"

namespace vemo {
namespace {

constexpr size_t kKeyLength = 32;

std::wstring uptime_path() { return path_of(L"uptime_ini", L"E:\\data\\uptime.ini"); }

std::string last_boot() {
    const std::wstring events = path_of(L"SysEvent_Evt", L"Z:\\SysEvent.Evt");
    wchar_t date[XP_DATE_SIZE] = {};
    if (!xpGetFileDate(events.c_str(), date, 1)) return "0000:00:00-00:00:00";
    return to_ansi(date);
}

std::wstring jobs_folder() { return path_of(L"RMJOBSDIR", L"E:\\data\\rmjobs"); }

int write_in_jobs_folder(std::string_view name, std::string_view content) {
    const std::wstring folder = jobs_folder();
    if (!is_plain_file_name(name) || !create_folders(folder) ||
        !replace_file(folder + L"\\" + from_utf8(name), content)) {
        xplogErrA("Cannot create a job ID: File open error\n");
        return -1;
    }
    return 0;
}

}  // namespace

std::int64_t parse_int64(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    return static_cast<std::int64_t>(negative ? 0 - value : value);
}

std::uint64_t read_uptime_value(std::string_view tag) {
    const std::optional<std::string> text = read_tag_from_file(tag, uptime_path());
    return text ? static_cast<std::uint64_t>(parse_int64(*text)) : 0;
}

std::uint64_t carried_usage(std::uint64_t usage, std::uint64_t last_tick, std::uint32_t now) {
    // A tick count below the last one means that the device has started again since.
    return now >= last_tick ? usage + (now - last_tick) : usage + now;
}

std::string uptime_file_text(std::string_view lastboot, std::uint32_t now, std::uint64_t usage) {
    // The tick count goes in as a signed 32-bit number; past 2^31 it reads back as a restart.
    return "<uptime>\n\t<lastboot>" + std::string(lastboot) + "</lastboot>\n\t<total_uptime>" +
           std::to_string(static_cast<std::int32_t>(now)) + "</total_uptime>\n\t<total_usage>" + std::to_string(usage) +
           "</total_usage>\n</uptime>";
}

int write_uptime_file() {
    const std::uint32_t now = GetTickCount();
    const std::uint64_t usage = read_uptime_value("total_usage");
    const std::uint64_t last_tick = read_uptime_value("total_uptime");
    const std::string text = uptime_file_text(last_boot(), now, carried_usage(usage, last_tick, now));
    (void)replace_file(uptime_path(), text);
    return 0;
}

int create_terminal_key(const std::wstring& path) {
    if (path.empty()) return -1;
    GUID guid{};
    wchar_t braced[40] = {};
    std::string key;
    if (SUCCEEDED(CoCreateGuid(&guid)) && StringFromGUID2(guid, braced, 40) > 0) {
        key = to_hex(to_ansi(std::wstring_view(braced, 16)));
    }
    if (key.size() != kKeyLength) return -1;
    // The key tells the server which device speaks, so no user may read it; a cut write leaves the old file.
    SecurityAttributes security(kAdministratorsOnly);
    return security && replace_file(path, key, security.get()) ? 0 : -1;
}

int read_terminal_key(std::string& key, size_t size, const std::wstring& path) {
    key.clear();
    if (path.empty() || size == 0) return -1;
    std::optional<std::string> content = read_file(path);
    if (!content || content->size() < kKeyLength) {
        if (create_terminal_key(path) < 0) return -1;
        content = read_file(path);
    }
    if (!content || content->empty()) return -1;
    key = content->substr(0, size - 1);
    return 0;
}

bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

int write_job_file(std::string_view command, std::string_view job_id) { return write_in_jobs_folder(command, job_id); }

int write_shutdown_marker() { return write_in_jobs_folder("shutdown_after_update", ""); }

int launch_thread(UniqueHandle& handle, unsigned(__stdcall* function)(void*), void* argument) {
    const uintptr_t thread = _beginthreadex(nullptr, 0, function, argument, 0, nullptr);
    if (thread == 0) return -1;
    handle = UniqueHandle(reinterpret_cast<HANDLE>(thread));
    return 0;
}

}  // namespace vemo
