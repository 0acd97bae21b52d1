#include <gtest/gtest.h>

#include "agent/facts/ftreg.h"
#include "agent/facts/state_files.h"
#include "agent/facts/tags.h"
#include "base/files.h"
#include "hostutil/convenience.h"

using namespace vemo;

namespace {

TEST(Uptime, CarriesTheUsageOverRestarts) {
    EXPECT_EQ(carried_usage(1000, 500, 800), 1300u);
    EXPECT_EQ(carried_usage(1000, 500, 200), 1200u);  // started again since
    EXPECT_EQ(carried_usage(0, 0, 700), 700u);        // no file yet
    // A tick count written past 2^31 reads back negative, and so as a restart.
    EXPECT_EQ(carried_usage(10, static_cast<std::uint64_t>(parse_int64("-5")), 100), 110u);
    EXPECT_EQ(uptime_file_text("2026:01:02-03:04:05", 0x80000000u, 7),
              "<uptime>\n\t<lastboot>2026:01:02-03:04:05</lastboot>\n\t<total_uptime>-2147483648</total_uptime>\n"
              "\t<total_usage>7</total_usage>\n</uptime>");
}

TEST(Uptime, FileGrowsWithEachWrite) {
    const std::wstring file = path_of(L"uptime_ini");
    remove_file(file);
    ASSERT_EQ(write_uptime_file(), 0);
    const std::uint64_t first = read_uptime_value("total_usage");
    EXPECT_GT(first, 0u);
    EXPECT_EQ(first, read_uptime_value("total_uptime"));
    ASSERT_TRUE(replace_file(file, "<total_uptime>1</total_uptime><total_usage>5000000000</total_usage>"));
    ASSERT_EQ(write_uptime_file(), 0);
    EXPECT_GE(read_uptime_value("total_usage"), 5000000000u + first - 1);
    EXPECT_EQ(read_uptime_value("missing"), 0u);
    EXPECT_TRUE(read_tag_from_file("lastboot", file).has_value());
}

TEST(Uptime, ParsesNumbersLikeTheCRunTime) {
    const std::pair<const char*, std::int64_t> cases[] = {{"  42x", 42}, {"+7", 7},  {"-12", -12},
                                                          {"", 0},       {"abc", 0}, {"18446744073709551615", -1}};
    for (const auto& [text, number] : cases) EXPECT_EQ(parse_int64(text), number) << text;
}

TEST(TerminalKey, IsMadeOnceAndKept) {
    const std::wstring file = path_of(L"e_data_path") + L"\\terminal.key";
    remove_file(file);
    std::string key;
    ASSERT_EQ(read_terminal_key(key, 64, file), 0);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(key.substr(0, 2), "7b");
    EXPECT_EQ(key.substr(18, 2), "2d");
    EXPECT_EQ(key.substr(28, 2), "2d");
    std::string again;
    ASSERT_EQ(read_terminal_key(again, 64, file), 0);
    EXPECT_EQ(again, key);

    ASSERT_TRUE(replace_file(file, std::string(31, 'a')));
    ASSERT_EQ(read_terminal_key(key, 64, file), 0);
    EXPECT_EQ(key.substr(0, 2), "7b");
    ASSERT_TRUE(replace_file(file, std::string(40, 'b')));
    ASSERT_EQ(read_terminal_key(key, 33, file), 0);
    EXPECT_EQ(key, std::string(32, 'b'));
    EXPECT_EQ(read_terminal_key(key, 33, L""), -1);
    EXPECT_EQ(create_terminal_key(L"Q:\\no\\such\\folder\\key"), -1);
}

TEST(JobFiles, HoldTheIdUnderAPlainName) {
    const std::wstring folder = path_of(L"RMJOBSDIR");
    remove_tree(folder);
    ASSERT_EQ(write_job_file("firmware_update", "4711"), 0);
    EXPECT_EQ(read_file(folder + L"\\firmware_update"), "4711");
    ASSERT_EQ(write_shutdown_marker(), 0);
    EXPECT_EQ(read_file(folder + L"\\shutdown_after_update"), "");
    for (const char* name : {"", "..", "a\\b", "..\\..\\x", "a/b", "C:x"}) {
        EXPECT_EQ(write_job_file(name, "1"), -1) << name;
    }
    EXPECT_EQ(list_folder(folder)->size(), 2u);
}

unsigned __stdcall count_up(void* counter) { return InterlockedIncrement(static_cast<long*>(counter)); }

TEST(Threads, CanBeWaitedFor) {
    long ran = 0;
    UniqueHandle thread;
    ASSERT_EQ(launch_thread(thread, count_up, &ran), 0);
    ASSERT_EQ(WaitForSingleObject(thread.get(), 10'000), WAIT_OBJECT_0);
    EXPECT_EQ(ran, 1);
}

ftreg_registry read_registry(const std::string& text, int expected = 0) {
    const std::wstring file = ftreg_path();
    EXPECT_EQ(ftreg_ensure(), 0);
    EXPECT_TRUE(replace_file(file, text));
    ftreg_registry registry;
    EXPECT_EQ(ftreg_read(registry, file), expected) << text;
    return registry;
}

TEST(DownloadRegistry, ReadsEntriesUntilALineOfAnotherForm) {
    const struct {
        std::string text;
        int result;
        size_t entries;
    } cases[] = {
        {"[ftreg]\n[FT]\nfileid=\"1\"\n[ft]\nfileid=\"2\"\n", 0, 2},
        {"[FTREG]\r\n[FT]\r\nfileid=\"1\"\r\ntcpath=\"C:\\a\"\r\n", 0, 1},
        {"[OTHER]\n[FT]\nfileid=\"1\"\n", -1, 0},
        {"", -1, 0},
        {"[FTREG]\nfileid=\"a\"\ntcpath=\"b\"\n[FT]\nfileid=\"1\"\n", 0, 0},
        {"[FTREG]\n[XY]\n[FT]\n", -1, 0},
        {"[FTREG]\n[FT]\nfileid=\"1\"\nbroken\n[FT]\nfileid=\"2\"\n", 0, 1},
    };
    for (const auto& [text, result, entries] : cases) {
        EXPECT_EQ(read_registry(text, result).entries.size(), entries) << text;
    }
    const ftreg_registry registry =
        read_registry("[FTREG]\n[FT]\nFileID=\"7\" \nfileid=\"8\"\ntcpath=\"C:\\x y\"\nother=\"z\"\nhash=\"\"\n");
    ASSERT_EQ(registry.entries.size(), 1u);
    const file_entry& entry = registry.entries[0];
    EXPECT_EQ(entry.fileid, "8");
    EXPECT_EQ(entry.tcpath, "C:\\x y");
    EXPECT_EQ(entry.hash, "");
    EXPECT_EQ(entry.fileclass, std::nullopt);
    EXPECT_FALSE(entry.in_use);
    EXPECT_EQ(registry.path, ftreg_path());
}

TEST(DownloadRegistry, KeepsWhatIsInUseAndRefusesWhatWouldBreakALine) {
    ftreg_registry registry =
        read_registry("[FTREG]\n[FT]\nfileid=\"1\"\ntcpath=\"old\"\n[FT]\nfileid=\"1\"\n[FT]\nfileid=\"gone\"\n");
    ASSERT_EQ(ftreg_add_or_replace(registry, {.fileid = "1", .tcpath = "new", .fileclass = "UNKNOWN"}), 0);
    ASSERT_EQ(ftreg_add_or_replace(registry, {.fileid = "2", .tcpath = "two", .hash = "abc"}), 0);
    EXPECT_EQ(ftreg_add_or_replace(registry, {.tcpath = "no id"}), -22);
    for (const char* bad : {"a\"b", "a\nb", "a\rb"}) {
        EXPECT_EQ(ftreg_add_or_replace(registry, {.fileid = "3", .tcpath = bad}), -22);
        EXPECT_EQ(ftreg_add_or_replace(registry, {.fileid = bad}), -22);
    }
    ASSERT_EQ(registry.entries.size(), 4u);
    EXPECT_EQ(registry.entries[0].tcpath, "new");
    EXPECT_EQ(registry.entries[1].tcpath, std::nullopt);
    ASSERT_EQ(ftreg_write(registry), 0);
    EXPECT_EQ(read_file(ftreg_path()),
              "[FTREG]\n[FT]\nfileid=\"1\"\ntcpath=\"new\"\nfileclass=\"UNKNOWN\"\n"
              "[FT]\nfileid=\"2\"\ntcpath=\"two\"\nhash=\"abc\"\n");
}

TEST(DownloadRegistry, IsMadeOnDemandAndRemovedWithItsFiles) {
    remove_tree(path_of(L"ftreg_dir"));
    ASSERT_EQ(ftreg_ensure(), 0);
    EXPECT_EQ(read_file(ftreg_path()), "[FTREG]\n");
    ASSERT_TRUE(replace_file(ftreg_path(), "[FTREG]\n[FT]\nfileid=\"1\"\ntcpath=\"C:\\a b\\\"c\"\n"));
    ASSERT_EQ(ftreg_ensure(), 0);
    EXPECT_NE(read_file(ftreg_path()), "[FTREG]\n");

    // The removal tool is a stand-in here that succeeds.
    EXPECT_EQ(ftreg_remove_all(ftreg_path()), 0);
    EXPECT_FALSE(is_file(ftreg_path()));
    EXPECT_EQ(ftreg_remove_all(ftreg_path()), -1);

    const std::wstring command = ftreg_removal_command({.fileid = "1", .tcpath = "C:\\a b", .fileclass = "X Y"});
    EXPECT_NE(command.find(LR"(-t "C:\a b" -T "X Y")"), std::wstring::npos) << command;
}

}  // namespace
