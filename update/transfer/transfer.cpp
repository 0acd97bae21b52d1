#include "update/transfer/transfer.h"

#include <vector>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/logging.h"
#include "hostutil/md5.h"
#include "update/transfer/check.h"
#include "update/transfer/curl_session.h"
#include "update/transfer/schemes.h"

namespace vemo::xferfile {
namespace {

int fail(Options& options, std::string message, const char* log_line) {
    options.error_message = std::move(message);
    xplogErrA("%s", log_line);
    return -1;
}

std::string system_text(DWORD error) { return to_utf8(trim(hostutil::system_message(error))); }

std::string transfer_text(CURLcode result, long response) {
    const std::string text = curl_easy_strerror(result);
    return response > 0 ? format("%s: %ld", text.c_str(), response) : text;
}

// What goes into the download's sibling, and the digest of it when one is to be checked.
struct Download {
    FileReplacement& file;
    bool digests;
    md5_state state{};

    bool take(std::string_view block) {
        if (digests) md5_append(&state, block.data(), static_cast<int>(block.size()));
        return file.write(block);
    }
};

int upload(Options& options, CURL* curl) {
    const UniqueHandle source(CreateFileW(from_utf8(options.source).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!source) return fail(options, system_text(GetLastError()), "fopen source failed!");
    if (const CURLcode result = curl_set_url(curl, options.target); result != CURLE_OK)
        return fail(options, curl_easy_strerror(result), "url_set_location failed");
    long response = 0;
    if (const CURLcode result = curl_put_file(curl, source.get(), response); result != CURLE_OK)
        return fail(options, transfer_text(result, response), "url_get_file failed");
    return 0;
}

int download(Options& options, CURL* curl) {
    const std::wstring target = from_utf8(options.target);
    if (!is_file(target)) {
        const std::wstring folder = folder_of(replace_all(target, L"/", L"\\"));
        if (!folder.empty() && create_folders(folder + L"\\") != 0) {
            xplogErrA("create_file_path failed!");
            return -1;
        }
    }
    if (target.size() < 2 || target[1] != L':') {
        return fail(options, "No absolute path is given for the target file",
                    "No absolute path is given for the target file");
    }

    FileReplacement file(target);
    if (!file) return fail(options, system_text(GetLastError()), "fopen target failed!");
    if (const CURLcode result = curl_set_url(curl, options.source); result != CURLE_OK)
        return fail(options, curl_easy_strerror(result), "url_set_location failed");

    Download sink{file, !options.check_sum.empty()};
    md5_init(&sink.state);
    long response = 0;
    const CURLcode result = curl_get_file(
        curl, [&](std::string_view block) { return sink.take(block); }, response);
    if (result != CURLE_OK) return fail(options, transfer_text(result, response), "url_get_file failed");

    if (sink.digests) {
        unsigned char digest[16];
        md5_finish(&sink.state, digest);
        if (!equals_nocase(md5_hex(digest), options.check_sum)) {
            return fail(options, "The file does not match the check sum", "url_get_file failed");
        }
    }
    if (!file.commit()) return fail(options, system_text(GetLastError()), "url_get_file failed");
    return 0;
}

}  // namespace

int create_folders(const std::wstring& folder) {
    const size_t first = folder.find(L'\\');
    if (first == folder.npos) return -1;
    if (first == 0 || folder[first - 1] != L':') return 0;

    std::vector<std::wstring> made;
    for (size_t at = folder.find(L'\\', first + 1); at != folder.npos; at = folder.find(L'\\', at + 1)) {
        const std::wstring level = folder.substr(0, at);
        if (CreateDirectoryW(level.c_str(), nullptr)) {
            made.push_back(level);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            const KeepLastError keep;
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                if (!RemoveDirectoryW(it->c_str())) xplogErrA("Can not delete directory: %i", int(GetLastError()));
            }
            return -1;
        }
    }
    return 0;
}

int run_transfer(Options& options, const Runner& run) {
    const CurlHandle curl = curl_open();
    if (!curl) return fail(options, "Cannot initialize file transfer", "Cannot initialize file transfer");
    if (!options.user.empty() && !options.password.empty()) {
        if (const CURLcode result = curl_set_auth(curl.get(), options.user, options.password); result != CURLE_OK)
            return fail(options, curl_easy_strerror(result), "url_set_auth failed");
    }
    const int result =
        options.direction == Direction::upload ? upload(options, curl.get()) : download(options, curl.get());
    if (result == 0 && options.direction == Direction::download && options.owner && options.mode) {
        set_target_rights(options, run);
    }
    return result;
}

}  // namespace vemo::xferfile
