#include "update/transfer/rights.h"

#include <gtest/gtest.h>

namespace vemo::xferfile {
namespace {

// The commands, without the tool's path, which comes first.
std::vector<std::wstring> commands_for(const char* mode, const char* owner) {
    Options options;
    options.target = "C:/data/x.bin";
    options.mode = mode;
    options.owner = owner;
    std::vector<std::wstring> commands;
    set_target_rights(options, [&](const std::wstring& line) -> std::optional<unsigned long> {
        commands.push_back(line.substr(line.find(L" -on ")));
        return 0;
    });
    return commands;
}

TEST(Rights, TheModeGrantsTheGroupAndEveryone) {
    const std::wstring on = L" -on \"C:\\data\\x.bin\" -ot file -actn ";
    const std::wstring system = on + L"ace -ace \"n:S-1-5-18;s:y;p:full;m:set\" -silent";
    EXPECT_EQ(commands_for("rw-r-x---", "admin"),
              (std::vector<std::wstring>{
                  on + L"setowner -ownr \"n:S-1-5-18;s:y\"",
                  on + L"clear -clr \"dacl\" -actn setprot -op \"dacl:p_nc\" -silent",
                  on + L"ace -ace \"n:S-1-5-32-544;s:y;p:read,write;m:set\" -silent",
                  system,
                  on + L"ace -ace \"n:S-1-1-0;s:y;p:read_ex;m:set\" -silent",
                  system,
                  on + L"setowner -ownr \"n:S-1-5-32-544;s:y\"",
              }));
    // A short mode grants only what it spells, and its group is that of the users.
    const std::vector<std::wstring> short_mode = commands_for("rw", "user");
    EXPECT_EQ(short_mode.size(), 5u);
    EXPECT_EQ(short_mode.back(), on + L"setowner -ownr \"n:S-1-5-32-545;s:y\"");
}

TEST(Rights, TriplesMapToRights) {
    const struct {
        const char* triple;
        const wchar_t* right;
    } cases[] = {{"rwx", L"full"},    {"-wx", L"full"},       {"r--", L"read"}, {"-w-", L"write"}, {"--x", L"read_ex"},
                 {"r-x", L"read_ex"}, {"rw-", L"read,write"}, {"---", L""},     {"rw", L""},       {"RWX", L""}};
    for (const auto& c : cases) EXPECT_EQ(right_of(c.triple), c.right) << c.triple;
}

}  // namespace
}  // namespace vemo::xferfile
