#include "update/transfer/rights.h"

#include "base/command_line.h"
#include "base/encoding.h"
#include "base/process.h"
#include "base/text.h"
#include "hostutil/convenience.h"
#include "update/transfer/schemes.h"

namespace vemo::xferfile {
namespace {

constexpr wchar_t kSystem[] = L"S-1-5-18;s:y";
constexpr wchar_t kUsers[] = L"S-1-5-32-545;s:y";
constexpr wchar_t kAdministrators[] = L"S-1-5-32-544;s:y";
constexpr wchar_t kEveryone[] = L"S-1-1-0;s:y";

struct Right {
    std::string_view triple;
    const wchar_t* right;
};
constexpr Right kRights[] = {
    {"rwx", L"full"},    {"-wx", L"full"},    {"r--", L"read"},       {"-w-", L"write"},
    {"--x", L"read_ex"}, {"r-x", L"read_ex"}, {"rw-", L"read,write"},
};

std::wstring quoted(std::wstring_view text) { return quote_argument(text, Quotes::always); }

std::wstring tool() { return quoted(path_of(L"aclctl_exe")); }

int exit_code(const std::optional<unsigned long>& code) { return code ? static_cast<int>(*code) : -1; }

int set_owner(const std::wstring& path, const wchar_t* owner, const Runner& run) {
    return exit_code(run(tool() + L" -on " + quoted(path) + L" -ot file -actn setowner -ownr " +
                         quoted(std::wstring(L"n:") + owner)));
}

}  // namespace

std::wstring_view right_of(std::string_view triple) {
    for (const Right& row : kRights) {
        if (row.triple == triple) return row.right;
    }
    return {};
}

int apply_rights(std::string_view triple, const std::wstring& path, const wchar_t* trustee, const Runner& run) {
    const auto entry = [&](const wchar_t* who, std::wstring_view right) {
        return exit_code(run(tool() + L" -on " + quoted(path) + L" -ot file -actn ace -ace " +
                             quoted(std::wstring(L"n:") + who + L";p:" + std::wstring(right) + L";m:set") +
                             L" -silent"));
    };
    if (const std::wstring_view right = right_of(triple); !right.empty()) entry(trustee, right);
    return entry(kSystem, L"full");
}

int set_target_rights(const Options& options, const Runner& run) {
    const std::wstring path = replace_all(from_utf8(*split_local_path(options.target)), L"/", L"\\");
    const std::string mode = options.mode.value_or("");
    const wchar_t* const group = options.owner == "admin" ? kAdministrators : kUsers;

    set_owner(path, kSystem, run);
    run(tool() + L" -on " + quoted(path) +
        L" -ot file -actn clear -clr \"dacl\" -actn setprot -op \"dacl:p_nc\" -silent");
    // A short mode grants what its characters say, and no more.
    apply_rights(mode.substr(0, 3), path, group, run);
    apply_rights(mode.substr(std::min<size_t>(3, mode.size()), 3), path, kEveryone, run);
    return set_owner(path, group, run);
}

std::optional<unsigned long> run_and_wait(const std::wstring& command_line) { return run_process(command_line); }

}  // namespace vemo::xferfile
