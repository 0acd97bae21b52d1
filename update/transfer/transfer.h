// The transfer itself, after the check.
#pragma once

#include <string>

#include "update/transfer/options.h"
#include "update/transfer/rights.h"

namespace vemo::xferfile {

// 0, or -1 with the reason in the options. A download replaces its target only when the whole file came and matches
// the check sum, so a failure leaves the target as it was.
int run_transfer(Options& options, const Runner& run = run_and_wait);

// Creates the folders of "C:\a\b\" one level after the other; when a deeper one fails, those made here go again.
// 0, or -1 (also for a text without a backslash). A text that does not start with a drive is left alone.
int create_folders(const std::wstring& folder);

}  // namespace vemo::xferfile
