#include "update/fetch/download.h"

#include <windows.h>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/md5.h"
#include "update/fetch/transfer.h"

namespace vemo::update {
namespace {

struct Sink {
    FileReplacement& file;
    DWORD error = ERROR_SUCCESS;  // of a failed write
};

size_t write_to_file(char* data, size_t size, size_t count, void* context) {
    auto* const sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    if (sink->file.write(std::string_view(data, bytes))) return bytes;
    sink->error = GetLastError();
    return 0;
}

bool response_is_good(const update_url_t& url) {
    if (url.scheme == Scheme::file) return true;
    return url.response_code >= 200 && url.response_code <= 299;
}

}  // namespace

std::string md5_file_text(const std::string& path) {
    uint8_t digest[16];
    if (md5digest_file(from_ansi(path).c_str(), digest) != 0) return {};
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool md5_file_matches(const std::string& path, const std::string& digest) {
    if (digest.empty()) return false;
    const std::string actual = md5_file_text(path);
    return !actual.empty() && equals_nocase(actual, digest);
}

int package_download(update_url_t& source, const std::string& source_path, const std::string& destination,
                     const std::string& digest) {
    const std::wstring target = from_ansi(destination);
    const DWORD found = GetFileAttributesW(target.c_str());
    const DWORD attributes =
        found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_NORMAL : found;

    FileReplacement replacement(target);
    if (!replacement) return kTransferFailed;
    Sink sink{replacement};
    if (update_transfer(source, source_path, write_to_file, &sink) != 0) {
        // The cause goes to the caller as the result, which a script's message shows as its code.
        const DWORD cause = sink.error != ERROR_SUCCESS ? sink.error : GetLastError();
        SetLastError(ERROR_SUCCESS);
        return cause != ERROR_SUCCESS ? static_cast<int>(cause) : kTransferFailed;
    }
    if (!response_is_good(source)) {
        SetLastError(ERROR_SUCCESS);
        return kBadResponse;
    }
    // Checked before the rename, so that a wrong file never takes the place of the right one. The handle reads back
    // what it wrote; the commit's flush makes it durable.
    if (!digest.empty()) {
        const std::string actual = [&] {
            uint8_t bytes[16];
            md5_state state;
            md5_init(&state);
            const HANDLE file = replacement.handle();
            SetFilePointer(file, 0, nullptr, FILE_BEGIN);
            char buffer[1 << 16];
            DWORD read = 0;
            while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
                md5_append(&state, buffer, static_cast<int>(read));
            md5_finish(&state, bytes);
            return to_hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
        }();
        if (!equals_nocase(actual, digest)) {
            SetLastError(ERROR_CRC);
            return kWrongDigest;
        }
    }
    if (found != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!replacement.commit()) {
        const KeepLastError keep;
        if (found != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), found);
        return kTransferFailed;
    }
    SetFileAttributesW(target.c_str(), attributes);
    SetLastError(ERROR_SUCCESS);
    return kDownloaded;
}

}  // namespace vemo::update
