// Fails each file operation of a commit in turn, by redirecting this program's own imports.
#include "base/files.h"
#include "cfgstore/daemon/device_files.h"
#include "cfgstore/daemon/tests/fixture.h"

// In 32 bits an import's symbol carries the stdcall decoration.
#if defined(__i386__)
extern "C" decltype(&WriteFile) __imp_WriteFile asm("__imp__WriteFile@20");
extern "C" decltype(&FlushFileBuffers) __imp_FlushFileBuffers asm("__imp__FlushFileBuffers@4");
extern "C" decltype(&MoveFileExW) __imp_MoveFileExW asm("__imp__MoveFileExW@12");
#else
extern "C" decltype(&WriteFile) __imp_WriteFile;
extern "C" decltype(&FlushFileBuffers) __imp_FlushFileBuffers;
extern "C" decltype(&MoveFileExW) __imp_MoveFileExW;
#endif

namespace vemo::cfgstore {
namespace {

int calls_until_fault = 0;

template <auto& import, class Function = std::remove_reference_t<decltype(import)>> class FailingImport;

// The stand-in has the import's own calling convention, which in 32 bits is stdcall.
template <auto& import, class... Arguments> class FailingImport<import, BOOL(WINAPI*)(Arguments...)> {
public:
    FailingImport() {
        real_ = import;
        redirect(&fail);
    }
    ~FailingImport() { redirect(real_); }

private:
    using Function = BOOL(WINAPI*)(Arguments...);

    static BOOL WINAPI fail(Arguments... arguments) {
        if (--calls_until_fault != 0) return real_(arguments...);
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }

    static void redirect(Function function) {
        DWORD protection = 0;
        VirtualProtect(&import, sizeof import, PAGE_READWRITE, &protection);
        import = function;
        VirtualProtect(&import, sizeof import, protection, &protection);
    }

    static inline Function real_;
};

std::string commit_both(Store& store, const std::string& value, const std::string& id) {
    const std::string set = "quiet.xy <" + value + "> " + id + "\n";
    return split_lines(converse(store, "tran start\nset " + set + "setgroupvalue " + set + "tran commit " + id + "\n"))
        .back();
}

TEST(DiskFaults, GiveTheProfilesNakAndLeaveTheOldFileWhole) {
    const std::wstring folder = expand_environment(L"%TEMP%\\disk_faults");
    const StorePaths paths{L"", {{folder + L"\\setup.ini", folder + L"\\group.ini"}}, folder};
    const std::string old_text = "<quiet>\n\txy=<old>\n</quiet>\n";
    const std::string new_text = "<quiet>\n\txy=<new>\n</quiet>\n";
    ASSERT_TRUE(create_folders(folder));

    constexpr int kCallsPerProfile = 3;
    for (int call = 1; call <= 2 * kCallsPerProfile; ++call) {
        SCOPED_TRACE(call);
        DeviceFiles files(paths);
        Store store(files, false);
        define(store, kDefinition);
        ASSERT_EQ(commit_both(store, "old", "1"), "ACK <1>");

        std::string reply;
        {
            const FailingImport<__imp_WriteFile> write;
            const FailingImport<__imp_FlushFileBuffers> flush;
            const FailingImport<__imp_MoveFileExW> rename;
            calls_until_fault = call;
            reply = commit_both(store, "new", "2");
        }
        const bool local = call <= kCallsPerProfile;
        EXPECT_EQ(reply, local ? "NAK <Cannot write local profile>" : "NAK <Cannot write group profile>");
        EXPECT_EQ(read_file(paths.profiles[Layer::local]), local ? old_text : new_text);
        EXPECT_EQ(read_file(paths.profiles[Layer::group]), local ? new_text : old_text);
        EXPECT_EQ(list_folder(folder)->size(), 2u);

        // The same values once more change nothing in the tree, but their ACK has to mean that they are saved.
        EXPECT_EQ(commit_both(store, "new", "3"), "ACK <3>");
        EXPECT_EQ(read_file(paths.profiles[local ? Layer::local : Layer::group]), new_text);
    }
}

}  // namespace
}  // namespace vemo::cfgstore
