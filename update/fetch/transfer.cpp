#include "update/fetch/transfer.h"

#include <windows.h>
#include <wincrypt.h>

#include <curl/curl.h>

#include <cstdio>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/convenience.h"

namespace vemo::update {
namespace {

constexpr size_t kUrlLimit = 1023;                                     // characters of a whole address
constexpr size_t kCredentialsLimit = 511;                              // characters of "user:password"
constexpr unsigned short kLowestPort = 0xC000, kHighestPort = 0xFFCD;  // the range of 50 ends at 65534
constexpr int kConnectAttempts = 5;
constexpr long kReceiveBuffer = 1L << 20;

struct TransferState {
    CURL* handle = nullptr;
    HCRYPTPROV random = 0;
};

TransferState g_state;

std::wstring port_file() { return path_of(L"port_ini"); }

// The trace of a transfer, with no credential in it.
int trace(CURL*, curl_infotype type, char* data, size_t size, void*) {
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const char* const marker = type == CURLINFO_TEXT ? "* " : type == CURLINFO_HEADER_IN ? "< " : "> ";
    for (const std::string& line : split_lines(std::string_view(data, size))) {
        std::string shown = line;
        for (const std::string_view secret : {"authorization:", "proxy-authorization:", "pass "}) {
            if (starts_with_nocase(shown, secret)) {
                shown = std::string(trim(shown.substr(0, secret.size()))) + " ****";
                break;
            }
        }
        std::fprintf(stderr, "%s%s\n", marker, shown.c_str());
    }
    return 0;
}

// A port in the range, other than the last one.
bool draw_port(unsigned short& port) {
    const unsigned short last = local_port_read();
    for (;;) {
        BYTE bytes[2];
        if (!CryptGenRandom(g_state.random, sizeof bytes, bytes)) return false;
        const auto drawn = static_cast<unsigned short>(bytes[0] << 8 | bytes[1]);
        if (drawn >= kLowestPort && drawn <= kHighestPort && drawn != last) {
            port = drawn;
            return true;
        }
    }
}

bool fail(update_url_t& url, unsigned code) {
    url.error = code;
    return false;
}

bool fail_curl(update_url_t& url, CURLcode result) { return fail(url, kCurlErrorBase + result); }

// The part of the first transfer that lasts for the run.
bool start(update_url_t& url) {
    if (g_state.handle) return true;
    if (const CURLcode result = curl_global_init(CURL_GLOBAL_ALL); result != CURLE_OK) return fail_curl(url, result);
    g_state.handle = curl_easy_init();
    if (!g_state.handle) return fail_curl(url, CURLE_FAILED_INIT);
    if (!CryptAcquireContextW(&g_state.random, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        const DWORD error = GetLastError();
        transfer_cleanup();
        return fail(url, error);
    }
    unsigned short port = 0;
    if (!draw_port(port)) {
        const DWORD error = GetLastError();
        transfer_cleanup();
        return fail(url, error);
    }
    const std::string host = physical_host_name();
    CURLcode result = curl_easy_setopt(g_state.handle, CURLOPT_LOCALPORT, static_cast<long>(port));
    // Large pieces, so that a large file takes few writes. Set once: libcurl refuses it after a failed transfer.
    if (result == CURLE_OK) result = curl_easy_setopt(g_state.handle, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    if (result == CURLE_OK && !host.empty()) result = curl_easy_setopt(g_state.handle, CURLOPT_INTERFACE, host.c_str());
    if (result != CURLE_OK) {
        transfer_cleanup();
        return fail_curl(url, result);
    }
    local_port_write(port);
    return true;
}

// The options of one transfer; those of an earlier one do not carry over.
CURLcode set_options(const update_url_t& url, const std::string& address, WriteCallback write, void* context) {
    CURL* const handle = g_state.handle;
    CURLcode result = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK) result = curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_NOPROGRESS, 1L);
    set(CURLOPT_WRITEFUNCTION, write);
    set(CURLOPT_WRITEDATA, context);
    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_LOCALPORTRANGE, 50L);
    set(CURLOPT_VERBOSE, 1L);
    set(CURLOPT_DEBUGFUNCTION, trace);
    // Reset what an earlier transfer may have set.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXYPORT, 0L);
    set(CURLOPT_PORT, 0L);
    set(CURLOPT_USERNAME, static_cast<const char*>(nullptr));
    set(CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
    set(CURLOPT_USERAGENT, static_cast<const char*>(nullptr));
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_NONE));
    if (result != CURLE_OK) return result;

    if (url.scheme == Scheme::https) {
        const std::wstring bundle = path_of(data_drive_is_e() ? L"e_ca-bundle_crt" : L"d_ca-bundle_crt");
        if (is_file(bundle)) set(CURLOPT_CAINFO, to_ansi(bundle).c_str());
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (url.scheme == Scheme::http || url.scheme == Scheme::https) {
        set(CURLOPT_USERAGENT, "VEMO HTTP/1.1 Client");
        set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        if (!url.proxy.empty()) set(CURLOPT_PROXY, url.proxy.c_str());
        if (!url.proxy.empty() && url.proxy_port > 0) set(CURLOPT_PROXYPORT, url.proxy_port);
    }
    if (url.scheme != Scheme::file) {
        if (url.port >= 1) set(CURLOPT_PORT, url.port);
        // Apart, as a user may hold a ":" of its own.
        if (!url.user.empty() && !url.password.empty()) {
            if (url.user.size() + url.password.size() + 1 > kCredentialsLimit) return CURLE_LOGIN_DENIED;
            set(CURLOPT_USERNAME, url.user.c_str());
            set(CURLOPT_PASSWORD, url.password.c_str());
        }
    }
    return result;
}

}  // namespace

int update_transfer(update_url_t& url, std::string_view name, WriteCallback write, void* context) {
    url.error = 0;
    if (!start(url)) return -1;
    if (url.scheme != Scheme::http && url.scheme != Scheme::https && url.scheme != Scheme::ftp &&
        url.scheme != Scheme::file)
        return fail(url, kCurlErrorBase), -1;
    const std::string address = transfer_address(url, name);
    if (address.size() > kUrlLimit) return fail_curl(url, CURLE_URL_MALFORMAT), -1;
    if (const CURLcode result = set_options(url, address, write, context); result != CURLE_OK)
        return fail_curl(url, result), -1;

    CURLcode result = curl_easy_perform(g_state.handle);
    for (int attempt = 1; result == CURLE_COULDNT_CONNECT && attempt < kConnectAttempts; ++attempt) {
        unsigned short port = 0;
        if (!draw_port(port)) return fail(url, GetLastError()), -1;
        if (const CURLcode set = curl_easy_setopt(g_state.handle, CURLOPT_LOCALPORT, static_cast<long>(port));
            set != CURLE_OK)
            return fail_curl(url, set), -1;
        local_port_write(port);
        result = curl_easy_perform(g_state.handle);
    }
    if (result != CURLE_OK) return fail_curl(url, result), -1;

    if (url.scheme == Scheme::file) return 0;
    long code = 0;
    if (const CURLcode read = curl_easy_getinfo(g_state.handle, CURLINFO_RESPONSE_CODE, &code); read != CURLE_OK)
        return fail_curl(url, read), -1;
    url.response_code = code;
    if (url.scheme != Scheme::ftp && (code < 200 || code > 299)) return fail(url, kResponseOutOfRange), -1;
    return 0;
}

int update_url_fetch(update_url_t& url, std::string_view name, std::string& content) {
    content.clear();
    content.reserve(4096);
    const auto append = [](char* data, size_t size, size_t count, void* context) -> size_t {
        static_cast<std::string*>(context)->append(data, size * count);
        return size * count;
    };
    return update_transfer(url, name, append, &content);
}

std::string transfer_error_text(unsigned code) {
    const unsigned curl_code = code > kResponseOutOfRange ? code - kCurlErrorBase : code;
    return curl_easy_strerror(static_cast<CURLcode>(curl_code));
}

void transfer_cleanup() {
    if (g_state.random) CryptReleaseContext(g_state.random, 0);
    if (g_state.handle) {
        curl_easy_cleanup(g_state.handle);
        curl_global_cleanup();
    }
    g_state = {};
}

unsigned short local_port_read() {
    const std::optional<std::string> content = read_file(port_file());
    if (!content) return 0;
    const std::string line = content->substr(0, std::min<size_t>(content->find('\n'), 31));
    return static_cast<unsigned short>(std::strtoul(line.c_str(), nullptr, 0));
}

// The port only steers the next run's draw away from a connection that may still linger. A file that a power cut
// lost or tore lets that draw take any port, and no connection outlives a power cut. So it is written in place,
// without the flush and rename of a replacement, which cost a disk round trip before the first request.
bool local_port_write(unsigned short port) {
    const UniqueHandle file(CreateFileW(port_file().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && write_all(file.get(), format("%hu\n", port));
}

std::string physical_host_name() {
    wchar_t name[512];
    DWORD size = std::size(name);
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name, &size)) return {};
    return to_ansi(name);
}

}  // namespace vemo::update
