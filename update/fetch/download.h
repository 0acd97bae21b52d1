// Downloads of scripts into files: the file is replaced only by a whole, checked download.
#pragma once

#include <string>

#include "update/fetch/source.h"

namespace vemo::update {

// Whether a digest is given and the file has it.
bool md5_file_matches(const std::string& path, const std::string& digest);

// The MD5 digest of a file as 32 lower-case digits; empty when it cannot be read.
std::string md5_file_text(const std::string& path);

enum DownloadResult {
    kDownloaded = 0,
    kTransferFailed = -1,  // also: the file could not be made
    kBadResponse = -2,
    kWrongDigest = -3,
};

// Fetches `source_path` of the source into `destination`, through a sibling file, so that a failed download leaves
// a file that was there as it was. A given digest is checked. A failed transfer gives the Windows error that it
// left (kTransferFailed when it left none) and clears the last error; otherwise the last error says why it failed.
int package_download(update_url_t& source, const std::string& source_path, const std::string& destination,
                     const std::string& digest);

}  // namespace vemo::update
