// The walk over an update source: catalogs, manifests and scripts, with the journals that say what is applied.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "update/fetch/journal.h"
#include "update/fetch/source.h"

namespace vemo::update {

struct WalkFiles {
    std::wstring update_journal;
    std::wstring run_journal;
    std::wstring history;
    std::wstring error_log;
};

class PackageWalk {
public:
    PackageWalk(WalkFiles files, bool check_mode) : files_(std::move(files)), check_mode_(check_mode) {}

    // Reads the journals, warning on standard error when they cannot be read.
    void load_journals();
    // 0, or the error of the first package that failed.
    int walk(update_url_t& source, bool top_level, int depth = 0);
    // Removes the run journal at the end of a normal run.
    void finish();

    int pending() const { return pending_; }

private:
    int walk_package(update_url_t& source, bool top_level);
    void record(const struct PackageInfo& info);
    void save(const Journal& journal, const std::wstring& path);

    WalkFiles files_;
    bool check_mode_;
    Journal update_journal_;
    Journal run_journal_;
    // The name and version of every block of the history, read at the first record.
    std::optional<std::set<std::pair<std::wstring, std::wstring>>> history_;
    bool history_exists_ = false;
    int pending_ = 0;
};

}  // namespace vemo::update
