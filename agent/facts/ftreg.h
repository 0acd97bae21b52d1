// The download registry: which files the management server had the agent download, so that files it no longer
// lists can be removed again.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vemo {

struct file_entry {
    std::optional<std::string> fileid, tcpath, hash, fileclass;
    bool in_use = false;  // only entries in use are written back
};

struct ftreg_registry {
    std::wstring path;  // where it was read from, and where it is written
    std::vector<file_entry> entries;
};

// The file "[FTREG]" alone, unless it is there. 0, or -1.
int ftreg_ensure();
[[nodiscard]] std::wstring ftreg_path();

// 0; -1 when the file cannot be opened or is no registry; 12 without memory. What was read stays in the record.
int ftreg_read(ftreg_registry& registry, const std::wstring& path);
// Writes the entries in use to the path it was read from. 0, or -1.
int ftreg_write(const ftreg_registry& registry);
// Updates the entry of the same file id, or appends it; either way it is in use. 0; -22 without file id or with a
// value that the file cannot hold (a quote or a line end).
int ftreg_add_or_replace(ftreg_registry& registry, const file_entry& entry);
// Runs the removal tool for every entry and then deletes the registry. 0 when all went; -1 when the registry
// cannot be read, or when a removal failed: its entries stay registered.
int ftreg_remove_all(const std::wstring& path);
void ftreg_clear(ftreg_registry& registry);

// The removal tool's command line for an entry.
[[nodiscard]] std::wstring ftreg_removal_command(const file_entry& entry);

}  // namespace vemo
