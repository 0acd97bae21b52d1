#include "update/fetch/walk.h"

#include <windows.h>

#include <cstdio>
#include <ctime>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/logging.h"
#include "hostutil/md5.h"
#include "update/fetch/luna.h"
#include "update/fetch/sandbox.h"
#include "update/fetch/transfer.h"

namespace vemo::update {

// What a manifest says of its package, the sandbox it ran in, and the state in which the script runs with what the
// manifest set.
struct PackageInfo {
    std::string name;
    std::string description;
    unsigned version = 0;
    std::string script_digest;
    std::string uuid;
    bool norec = false;
    std::optional<Sandbox> manifest;
    ScriptState state;
};

namespace {

// A catalog that leads into itself ends here.
constexpr int kDepthLimit = 32;

enum ManifestError { kManifestMissing = -2, kManifestBroken = -10000, kManifestNoName = -10003 };
enum ScriptResult { kScriptOk = 0, kBadPackage = 2, kScriptFailed = 8, kBadDigest = 22 };

std::string field_text(lua_State* state, const char* name) {
    raw_field(state, name);
    std::string text = lua_type(state, -1) == LUA_TSTRING ? lua_tostring(state, -1) : "";
    lua_pop(state, 1);
    return text;
}

// The catalog's entries in order, without those that repeat an earlier one; nothing when there is no catalog.
std::optional<std::vector<std::string>> catalog_load(update_url_t& source, int& size) {
    std::string content;
    if (update_url_fetch(source, "catalog.lua", content) != 0) return std::nullopt;
    Sandbox state;
    std::string message;
    if (!state || state.run(content, "catalog", message) != 0) return std::nullopt;
    lua_pushvalue(state.get(), LUA_GLOBALSINDEX);
    raw_field(state.get(), "CATALOG");
    if (!lua_istable(state.get(), -1)) return std::nullopt;
    std::vector<std::string> entries;
    size = 0;
    for (int index = 1;; ++index) {
        lua_rawgeti(state.get(), -1, index);
        if (lua_isnil(state.get(), -1)) break;
        size = index;
        // Numbers count as their text; entries of any other type are left out.
        if (lua_type(state.get(), -1) == LUA_TSTRING || lua_type(state.get(), -1) == LUA_TNUMBER) {
            const std::string entry = lua_tostring(state.get(), -1);
            bool repeated = false;
            for (const std::string& earlier : entries) repeated = repeated || equals_nocase(earlier, entry);
            if (!repeated) entries.push_back(entry);
        }
        lua_pop(state.get(), 1);
    }
    return entries;
}

int manifest_load(update_url_t& source, PackageInfo& info) {
    std::string content;
    if (update_url_fetch(source, "manifest.lua", content) != 0) return kManifestMissing;
    Sandbox& sandbox = info.manifest.emplace();
    std::string message;
    if (!sandbox || sandbox.run(content, "manifest", message) != 0) return kManifestBroken;
    lua_State* const state = sandbox.get();
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    raw_field(state, "INFO");
    if (!lua_istable(state, -1)) return kManifestNoName;
    raw_field(state, "NAME");
    const bool named = lua_type(state, -1) == LUA_TSTRING;
    if (named) info.name = lua_tostring(state, -1);
    lua_pop(state, 1);
    if (!named) return kManifestNoName;
    info.description = field_text(state, "DESCRIPTION");
    info.script_digest = field_text(state, "SCRIPT");
    info.uuid = field_text(state, "UUID");
    raw_field(state, "VERSION");
    if (lua_type(state, -1) == LUA_TNUMBER)
        info.version = static_cast<unsigned>(static_cast<long long>(lua_tonumber(state, -1)));
    lua_pop(state, 1);
    raw_field(state, "FLAGS");
    if (lua_istable(state, -1)) {
        for (int index = 1;; ++index) {
            lua_rawgeti(state, -1, index);
            const bool is_text = lua_type(state, -1) == LUA_TSTRING;
            if (is_text && equals_nocase(lua_tostring(state, -1), "norec")) info.norec = true;
            lua_pop(state, 1);
            if (!is_text) break;
        }
    }
    lua_pop(state, 3);
    return 0;
}

std::string md5_text(std::string_view bytes) {
    md5_state state;
    md5_init(&state);
    md5_append(&state, bytes.data(), static_cast<int>(bytes.size()));
    uint8_t digest[16];
    md5_finish(&state, digest);
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// The script's state, with what the manifest set; the manifest's sandbox goes.
bool script_state(PackageInfo& info) {
    info.state = luna_newstate();
    if (info.state) info.manifest->carry_globals(info.state.get());
    info.manifest.reset();
    return info.state != nullptr;
}

int script_run(update_url_t& source, PackageInfo& info, std::string& message) {
    std::string script;
    if (update_url_fetch(source, "script.lua", script) != 0) return kBadPackage;
    if (!info.script_digest.empty() && !equals_nocase(md5_text(script), info.script_digest)) return kBadDigest;
    if (luna_run_chunk(info.state.get(), script, "script", message) != 0) return kScriptFailed;
    return kScriptOk;
}

std::string local_time(const char* pattern) {
    const std::time_t now = std::time(nullptr);
    char text[64] = {};
    std::strftime(text, sizeof text, pattern, std::localtime(&now));
    return text;
}

// asctime's form without its line feed.
std::string installed_on() {
    const std::time_t now = std::time(nullptr);
    std::string text = std::asctime(std::localtime(&now));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void report(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace

void PackageWalk::save(const Journal& journal, const std::wstring& path) {
    if (!replace_file(path, journal_format(journal))) xplogErrA("Cannot write the journal %ls", path.c_str());
}

void PackageWalk::load_journals() {
    const std::optional<std::string> update = read_file(files_.update_journal);
    JournalReading reading = journal_parse(update.value_or(""));
    if (reading.error != kJournalOk) {
        const std::string text =
            format("WARNING: cannot open update journal: %s\n", to_ansi(files_.update_journal).c_str());
        report(text.c_str());
        xplogErrA("%s", text.c_str());
    } else {
        update_journal_ = std::move(reading.entries);
    }
    if (check_mode_) return;
    const std::optional<std::string> run = read_file(files_.run_journal);
    if (!run) return;
    reading = journal_parse(*run);
    if (reading.error != kJournalOk && !reading.entries.empty()) {
        const std::string text = format("WARNING: cannot open temp journal: %s\n", to_ansi(files_.run_journal).c_str());
        report(text.c_str());
        xplogErrA("%s", text.c_str());
    } else if (reading.error == kJournalOk) {
        run_journal_ = std::move(reading.entries);
    }
}

void PackageWalk::finish() {
    if (!check_mode_) remove_file(files_.run_journal);
}

void PackageWalk::record(const PackageInfo& info) {
    if (info.norec) return;
    const std::wstring name = one_line(from_ansi(info.name));
    const std::wstring version = from_ansi(std::to_string(static_cast<long>(info.version)));
    const std::wstring description = one_line(from_ansi(info.description));
    // A journal that would not change is not written again.
    const journal_entry_t* const known = journal_find(update_journal_, name);
    if (!known || known->version != version || known->description != description) {
        journal_put(update_journal_, name, version, description);
        save(update_journal_, files_.update_journal);
    }
    if (!history_) {
        const std::optional<std::string> content = read_file(files_.history);
        history_exists_ = content.has_value();
        history_.emplace();
        for (const HistoryEntry& entry : history_parse(content.value_or("")))
            history_->emplace(entry.name, entry.version);
    }
    if (history_->contains({name, version})) return;
    HistoryEntry entry{name,
                       from_ansi(info.description),
                       version,
                       from_ansi(installed_on()),
                       from_ansi(info.script_digest),
                       from_ansi(info.uuid)};
    std::string block = history_block(entry);
    if (!history_exists_ && !is_file(files_.history)) block = "\xFF\xFE" + block;
    if (!append_file(files_.history, block)) {
        xplogErrA("Cannot append to the update history");
        return;
    }
    history_exists_ = true;
    history_->emplace(name, version);
}

int PackageWalk::walk(update_url_t& source, bool top_level, int depth) {
    if (depth > kDepthLimit) {
        const std::string text =
            format("ERROR: the catalog is nested too deep: %s\n", printable_address(source).c_str());
        report(text.c_str());
        xplogErrA("%s", text.c_str());
        return 2;
    }
    int size = 0;
    const std::optional<std::vector<std::string>> catalog = catalog_load(source, size);
    if (!catalog) return walk_package(source, top_level);

    report("Installing current catalog file\n");
    int result = 0;
    int number = 1;
    for (const std::string& entry : *catalog) {
        update_url_t child = update_url_child(source, entry);
        report(format("Installing %i/%i ...\n", number++, size).c_str());
        result = walk(child, false, depth + 1);
        if (result != 0 || (check_mode_ && pending_ > 0)) break;
    }
    report("Current catalog file installed!\n");
    return result;
}

int PackageWalk::walk_package(update_url_t& source, bool top_level) {
    if (top_level) report("Installing 1/1 ...\n");
    PackageInfo info;
    if (const int error = manifest_load(source, info); error != 0) {
        const std::string text = format("ERROR: cannot get package %s: %d\n", source.path.c_str(), error);
        report(text.c_str());
        xplogErrA("%s", text.c_str());
        return error;
    }

    const std::wstring name = one_line(from_ansi(info.name));
    const journal_entry_t* applied = nullptr;
    if (!check_mode_) applied = journal_find(run_journal_, name);
    if (!applied && !(check_mode_ && info.norec)) applied = journal_find(update_journal_, name);
    if (applied) {
        const unsigned long recorded = std::wcstoul(applied->version.c_str(), nullptr, 10);
        if (info.version <= recorded) {
            record(info);
            report(format("Package %s-%lu is already applied.\n", info.name.c_str(),
                          static_cast<unsigned long>(info.version))
                       .c_str());
            xplogDbgA("Package %s-%d is already applied.\n", info.name.c_str(), static_cast<int>(info.version));
            return 0;
        }
    }

    ++pending_;
    if (check_mode_) return 0;

    const bool ready = script_state(info);
    if (ready) luna_pkg_new(info.state.get(), info.name, info.version, source);
    journal_put(run_journal_, name, from_ansi(std::to_string(static_cast<long>(info.version))),
                one_line(from_ansi(info.description)));
    save(run_journal_, files_.run_journal);

    std::string message;
    const int result = ready ? script_run(source, info, message) : kScriptFailed;
    if (result == kScriptOk) {
        report(format("Package %s-%lu is installed.\n", info.name.c_str(), static_cast<unsigned long>(info.version))
                   .c_str());
        record(info);
        return 0;
    }
    if (result == kBadPackage)
        message = "Bad package format";
    else if (result == kBadDigest)
        message = "Invalid script hash";
    else if (message.empty())
        message = "Runtime error";
    const std::string text = format("ERROR: cannot apply package %s-%ld: %s\n", info.name.c_str(),
                                    static_cast<long>(info.version), message.c_str());
    report(text.c_str());
    xplogErrA("%s", text.c_str());
    (void)append_file(files_.error_log, format("[%s] %s-%ld: %s\r\n", local_time("%Y-%m-%d %H:%M:%S").c_str(),
                                               info.name.c_str(), static_cast<long>(info.version), message.c_str()));
    return result;
}

}  // namespace vemo::update
