#include "hostutil/key_list.h"

#include <gtest/gtest.h>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "hostutil/md5.h"

using namespace vemo;

namespace {

using List = std::unique_ptr<vmo_list, Deleter<vmo_free_list>>;

constexpr wchar_t kFile[] = L"E:\\list.bin";
constexpr wchar_t kSideFile[] = L"E:\\list.md5";

List sample(int action = 1) {
    List list(vmo_allocate_list());
    const DWORD number = 256;
    vmo_add_key(action, L"First", list.get());
    vmo_add_key(2, L"Second", list.get());
    vmo_add_value(3, REG_SZ, L"text", L"hi", 6, list.get());
    vmo_add_value(4, REG_BINARY, L"empty", nullptr, 0, list.get());
    vmo_add_value_ex(5, REG_DWORD, L"number", &number, sizeof number, 0, list.get());
    return list;
}

List load() {
    vmo_list* list = nullptr;
    const int loaded = vmo_load_list(kFile, &list);
    EXPECT_EQ(loaded, list != nullptr);
    return List(list);
}

TEST(KeyList, SurvivesItsFileAndAFailedSave) {
    ASSERT_TRUE(vmo_save_list(kFile, sample().get()));
    EXPECT_FALSE(vmo_save_list(kFile, nullptr));
    EXPECT_EQ(read_file(kFile)->size(), 8u + 2 * 520 + 3 * 524 + 6 + 4);

    int status = 1;
    EXPECT_TRUE(vmo_equal_lists(load().get(), sample().get(), &status));
    EXPECT_FALSE(vmo_equal_lists(load().get(), sample(9).get(), &status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(vmo_equal_lists(sample().get(), nullptr, &status));
    EXPECT_EQ(status, -2);
}

TEST(KeyList, RefusesValuesWithoutAKeyAndCutsLongNames) {
    const List list(vmo_allocate_list());
    EXPECT_FALSE(vmo_add_value(0, REG_NONE, L"v", nullptr, 0, list.get()));
    ASSERT_TRUE(vmo_add_key(0, std::wstring(1000, L'k').c_str(), list.get()));
    EXPECT_EQ(list->first_key->name, std::wstring(255, L'k'));
    EXPECT_FALSE(vmo_add_value_ex(0, REG_NONE, L"v", nullptr, 0, 1, list.get()));
    EXPECT_FALSE(vmo_add_value(0, REG_BINARY, L"v", nullptr, 4, list.get()));
}

TEST(KeyList, RefusesCutAndForgedFiles) {
    ASSERT_TRUE(vmo_save_list(kFile, sample().get()));
    const std::string good = read_file(kFile).value();
    for (const size_t length : {size_t{0}, size_t{7}, size_t{600}, good.size() - 1}) {
        ASSERT_TRUE(replace_file(kFile, good.substr(0, length)));
        EXPECT_FALSE(load()) << "cut to " << length;
    }
    constexpr size_t kTotalSize = 0, kKeyCount = 4, kValueCount = 8 + 516, kDataSize = 8 + 520 + 520;
    for (const size_t field : {kTotalSize, kKeyCount, kValueCount, kDataSize}) {
        ASSERT_TRUE(replace_file(kFile, std::string(good).replace(field, 4, "\xFF\xFF\xFF\xFF")));
        EXPECT_FALSE(load()) << "forged at " << field;
    }
}

TEST(KeyList, SideFileVouchesOnlyForTheSameBytes) {
    ASSERT_TRUE(replace_file(kFile, "abc"));
    ASSERT_TRUE(vmo_save_list_md5(kFile, kSideFile));
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(read_file(kSideFile), digest);
    EXPECT_TRUE(vmo_list_file_valid(kFile, kSideFile));
    for (const std::string& wrong : {to_upper(digest), digest + "\n", std::string(32, '0')}) {
        ASSERT_TRUE(replace_file(kSideFile, wrong));
        EXPECT_FALSE(vmo_list_file_valid(kFile, kSideFile));
    }
    EXPECT_FALSE(vmo_list_file_valid(L"E:\\none", kSideFile));
    EXPECT_FALSE(vmo_save_list_md5(L"E:\\none", kSideFile));
}

TEST(KeyList, DumpShowsTextsAndNumbers) {
    ASSERT_TRUE(vmo_save_list_dbg(kFile, sample().get()));
    EXPECT_EQ(decode_text(read_file(kFile).value()),
              L"key:\n key name: First\n key action: 1\n num_values: 1\n"
              L"->value:\n name: number\n action: 5\n type: 4\n data: 256\n size: 4\n"
              L"key:\n key name: Second\n key action: 2\n num_values: 2\n"
              L"->value:\n name: text\n action: 3\n type: 1\n data: hi\n size: 6\n");
}

TEST(Md5, GivesTheKnownDigestsInPiecesOfAnySize) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a"},
        {std::string(1'000'000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const auto& [text, expected] : cases) {
        for (const size_t piece : {1, 63, 4096}) {
            md5_state state;
            md5_init(&state);
            for (size_t at = 0; at < text.size(); at += piece) {
                md5_append(&state, &text[at], static_cast<int>(std::min(piece, text.size() - at)));
            }
            uint8_t digest[16];
            md5_finish(&state, digest);
            EXPECT_EQ(to_hex({reinterpret_cast<char*>(digest), sizeof digest}), expected);
        }
    }
}

}  // namespace
