// Whether a transfer is needed at all.
#pragma once

#include <cstdio>
#include <string>

#include "update/transfer/options.h"

namespace vemo::xferfile {

// 1 transfer, 0 nothing to do, -1 error with the reason in the options. Sets the direction.
int check_transfer(Options& options);

// 0 the file's digest is the expected one (in any case), 1 it differs or there is no such file, -1 the file cannot
// be read.
int md5_compare_file(const std::wstring& path, std::string_view expected);

// The 32 lower-case hexadecimal digits of a digest.
std::string md5_hex(const unsigned char (&digest)[16]);

// Those digits and a line feed, for a person who compares digests by hand.
void print_digest(std::FILE* stream, const unsigned char (&digest)[16]);

}  // namespace vemo::xferfile
