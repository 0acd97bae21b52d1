// The update check: pkg-fetch in check mode against the configured source.
#pragma once

namespace vemo::update {

enum class CheckResult { updates, none, failed };

constexpr wchar_t kLogName[] = L"PatchProbe";

CheckResult check_for_updates();

}  // namespace vemo::update
