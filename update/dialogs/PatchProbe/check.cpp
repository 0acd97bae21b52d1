#include "update/dialogs/PatchProbe/check.h"

#include "base/command_line.h"
#include "base/process.h"
#include "cfgstore/client/session.h"
#include "hostutil/convenience.h"
#include "hostutil/logging.h"
#include "update/dialogs/PatchProbe/source_url.h"

namespace vemo::update {
namespace {

constexpr char kSource[] = "partial_update.source.";

std::optional<std::string> setting(cfg::Session& store, const char* name) {
    cfg::Reading<std::string> reading = store.get(kSource + std::string(name));
    if (!reading) return std::nullopt;
    return std::move(*reading);
}

SourceSettings read_source(cfg::Session& store) {
    SourceSettings settings{setting(store, "protocol"), setting(store, "path"),     setting(store, "hostname"),
                            setting(store, "port"),     setting(store, "username"), ""};
    const std::string stored = setting(store, "crypt_password").value_or("");
    if (!stored.empty()) settings.password = to_utf8(unscrambled(stored).value_or(L""));
    return settings;
}

}  // namespace

CheckResult check_for_updates() {
    cfg::Session store;
    if (!store) {
        xplogErr(kLogName, L"getsetup_open(&gs, GETSETUP_MODE_READONLY) failed");
        return CheckResult::failed;
    }
    const std::optional<SourceUrl> source = compose_source_url(read_source(store));
    store.close();
    if (!source) return CheckResult::failed;

    // The password goes to the child's standard input, never onto its command line.
    std::wstring line = quote_argument(path_of(L"pkg-fetch_exe")) + L" -c";
    ProcessOptions options;
    if (!source->password.empty()) {
        line += L" -p";
        options.input = source->password + "\n";
    }
    line += L" " + quote_argument(from_utf8(source->url), Quotes::always);
    const std::optional<DWORD> code = run_process(line, options);
    if (code == 1u) return CheckResult::updates;
    if (code == 0u) return CheckResult::none;
    return CheckResult::failed;
}

}  // namespace vemo::update
