#include "update/transfer/check.h"

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/internal.h"
#include "hostutil/md5.h"
#include "update/transfer/schemes.h"

namespace vemo::xferfile {
namespace {

enum class Presence { present, absent, unknown };

Presence presence_of(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Presence::present;
    return last_error_is_absence() ? Presence::absent : Presence::unknown;
}

}  // namespace

std::string md5_hex(const unsigned char (&digest)[16]) {
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

void print_digest(std::FILE* stream, const unsigned char (&digest)[16]) {
    std::fprintf(stream, "%s\n", md5_hex(digest).c_str());
}

int md5_compare_file(const std::wstring& path, std::string_view expected) {
    if (expected.empty()) return 1;
    switch (presence_of(path)) {
        case Presence::absent:
            return 1;
        case Presence::unknown:
            return -1;
        case Presence::present:
            break;
    }
    // The file is read as a stream: no name that another process could share, and no limit on its size.
    unsigned char digest[16];
    if (md5digest_file(path.c_str(), digest) != 0) return -1;
    return equals_nocase(md5_hex(digest), expected) ? 0 : 1;
}

int check_transfer(Options& options) {
    options.direction = Direction::download;
    const std::optional<std::string> local = split_local_path(options.target);
    if (!local) {
        options.direction = Direction::upload;
        return 1;
    }
    if (options.force) return 1;
    const std::wstring path = from_utf8(*local);
    switch (presence_of(path)) {
        case Presence::absent:
            return 1;
        case Presence::unknown:
            options.error_message = to_utf8(trim(hostutil::system_message(GetLastError())));
            return -1;
        case Presence::present:
            break;
    }
    if (options.check_sum.empty()) return 0;
    return md5_compare_file(path, options.check_sum);
}

}  // namespace vemo::xferfile
