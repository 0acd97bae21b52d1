#include "agent/facts/ftreg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "hostutil/convenience.h"

namespace vemo {
namespace {

constexpr int kInvalid = -22;

// "[NAME]" with anything after the bracket: the name; nothing for a line of another form.
std::optional<std::string_view> section_name(std::string_view line) {
    if (!line.starts_with('[')) return std::nullopt;
    const size_t end = line.find(']');
    if (end == std::string_view::npos) return std::nullopt;
    return line.substr(1, end - 1);
}

// key="value": the key and the value; nothing for a line of another form.
std::optional<std::pair<std::string_view, std::string_view>> key_line(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const size_t open = line.find('"', equals + 1);
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{line.substr(0, equals), line.substr(open + 1, close - open - 1)};
}

// Lines end at a line feed, a carriage return or a CR LF pair.
std::vector<std::string_view> registry_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return lines;
}

void store_key(file_entry& entry, std::string_view key, std::string_view value) {
    for (auto [name, field] : {std::pair{"fileid", &entry.fileid},
                               {"tcpath", &entry.tcpath},
                               {"hash", &entry.hash},
                               {"fileclass", &entry.fileclass}}) {
        if (equals_nocase(key, name)) *field = std::string(value);
    }
}

bool holds_line_breakers(const std::optional<std::string>& value) {
    return value && value->find_first_of("\"\r\n") != std::string::npos;
}

std::string registry_text(const ftreg_registry& registry) {
    std::string text = "[FTREG]\n";
    for (const file_entry& entry : registry.entries) {
        if (!entry.in_use) continue;
        text += "[FT]\n";
        for (auto [name, field] : {std::pair{"fileid", &entry.fileid},
                                   {"tcpath", &entry.tcpath},
                                   {"hash", &entry.hash},
                                   {"fileclass", &entry.fileclass}}) {
            if (*field) text += std::string(name) + "=\"" + **field + "\"\n";
        }
    }
    return text;
}

}  // namespace

std::wstring ftreg_path() { return path_of(L"ftreg_inf", L"E:/data/ftreg/ftreg.inf"); }

int ftreg_ensure() {
    const std::wstring folder = path_of(L"ftreg_dir", L"E:/data/ftreg");
    if (!is_folder(folder) && !create_folders(folder)) return -1;
    const std::wstring path = ftreg_path();
    if (!is_file(path) && !replace_file(path, "[FTREG]\n")) return -1;
    return 0;
}

int ftreg_read(ftreg_registry& registry, const std::wstring& path) {
    ftreg_clear(registry);
    try {
        const std::optional<std::string> text = read_file(path);
        if (!text) return -1;
        const std::vector<std::string_view> lines = registry_lines(*text);
        const std::optional<std::string_view> first = lines.empty() ? std::nullopt : section_name(lines[0]);
        if (!first || !equals_nocase(*first, "FTREG")) {
            std::fputs("Error: not a ftreg file.\n", stderr);
            return -1;
        }
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::optional<std::string_view> section = section_name(lines[i]);
            if (section && equals_nocase(*section, "FT")) {
                registry.entries.emplace_back();
                continue;
            }
            if (registry.entries.empty()) {
                if (section && section->size() == 2) return -1;
                break;
            }
            const auto pair = key_line(lines[i]);
            if (!pair) break;
            store_key(registry.entries.back(), pair->first, pair->second);
        }
        registry.path = path;
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

int ftreg_write(const ftreg_registry& registry) {
    return replace_file(registry.path, registry_text(registry)) ? 0 : -1;
}

int ftreg_add_or_replace(ftreg_registry& registry, const file_entry& entry) {
    if (!entry.fileid) return kInvalid;
    for (const auto* field : {&entry.fileid, &entry.tcpath, &entry.hash, &entry.fileclass}) {
        if (holds_line_breakers(*field)) return kInvalid;
    }
    for (file_entry& existing : registry.entries) {
        if (existing.fileid == entry.fileid) {
            existing.tcpath = entry.tcpath;
            existing.hash = entry.hash;
            existing.fileclass = entry.fileclass;
            existing.in_use = true;
            return 0;
        }
    }
    registry.entries.push_back(entry);
    registry.entries.back().in_use = true;
    return 0;
}

std::wstring ftreg_removal_command(const file_entry& entry) {
    std::vector<std::wstring> arguments = {L"-t", from_utf8(entry.tcpath.value_or(""))};
    if (entry.fileclass) arguments.insert(arguments.end(), {L"-T", from_utf8(*entry.fileclass)});
    return command_line(path_of(L"xferfile_remove_exe", L"C:/VEMO/bin/xferfile-remove.exe"), arguments);
}

int ftreg_remove_all(const std::wstring& path) {
    ftreg_registry registry;
    if (ftreg_read(registry, path) != 0) {
        remove_file(path);
        return -1;
    }
    // A file that could not be removed stays registered, so that a later release tries again.
    for (file_entry& entry : registry.entries) {
        entry.in_use = run_process(ftreg_removal_command(entry)) != 0;
    }
    const bool all_removed = std::none_of(registry.entries.begin(), registry.entries.end(),
                                          [](const file_entry& entry) { return entry.in_use; });
    if (all_removed) {
        remove_file(path);
        return 0;
    }
    (void)ftreg_write(registry);
    return -1;
}

void ftreg_clear(ftreg_registry& registry) {
    registry.entries.clear();
    registry.path.clear();
}

}  // namespace vemo
