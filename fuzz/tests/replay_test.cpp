#include <gtest/gtest.h>

#include "base/files.h"
#include "fuzz/targets.h"

namespace vemo::fuzz {
namespace {

TEST(Corpus, BreaksNoPromise) {
    const std::pair<const wchar_t*, void (*)(std::string_view)> targets[] = {{L"readers", readers},
                                                                             {L"requests", requests},
                                                                             {L"vlist", vlist},
                                                                             {L"devices", devices},
                                                                             {L"commands", commands}};
    for (const auto& [name, target] : targets) {
        const std::wstring folder = folder_of(module_path()) + L"\\corpus\\" + name;
        const std::vector<FolderEntry> inputs = list_folder(folder).value();
        EXPECT_FALSE(inputs.empty());
        for (const FolderEntry& input : inputs) target(read_file(join_path(folder, input.name)).value());
    }
}

}  // namespace
}  // namespace vemo::fuzz
