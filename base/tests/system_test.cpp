#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "base/files.h"
#include "base/pipe_client.h"
#include "base/pipe_server.h"
#include "base/process.h"
#include "base/registry.h"
#include "base/security.h"
#include "base/system_library.h"

namespace vemo {
namespace {

// A missing library or function must end the call the way a failed call of the function would, and say why. The
// failure is the binding's own: in 32 bits a message's LRESULT has the type of an HRESULT, yet fails as 0.
TEST(SystemFunction, CallsTheFunctionOrGivesTheFailureOfItsBindingWithTheReason) {
    const SystemFunction<decltype(&GetCurrentProcessId)> process_id{L"kernel32.dll", "GetCurrentProcessId", 0};
    EXPECT_EQ(process_id(), GetCurrentProcessId());
    EXPECT_EQ(process_id.get(), process_id.get());

    const SystemFunction<decltype(&GetCurrentProcessId)> no_function{L"kernel32.dll", "NoSuchFunctionAnywhere", 7};
    SetLastError(0);
    EXPECT_EQ(no_function(), 7u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    const SystemFunction<decltype(&CreateFileW)> no_library{L"no-such-library.dll", "CreateFileW",
                                                            INVALID_HANDLE_VALUE};
    EXPECT_EQ(no_library(L"E:\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    const SystemFunction<decltype(&SendMessageTimeoutW)> no_send{L"no-such-library.dll", "SendMessageTimeoutW", 0};
    EXPECT_EQ(no_send(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    using Start = HRESULT(WINAPI*)(void*, DWORD);
    const SystemFunction<Start> no_start{L"no-such-library.dll", "CoInitializeEx", kLastErrorAsHresult};
    EXPECT_EQ(no_start(nullptr, 0), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    const SystemFunction<Start> no_start_at_all{L"kernel32.dll", "NoSuchFunctionAnywhere", E_NOTIMPL};
    EXPECT_EQ(no_start_at_all(nullptr, 0), E_NOTIMPL);
    const SystemFunction<void(WINAPI*)()> no_end{L"kernel32.dll", "NoSuchFunctionAnywhere"};
    no_end();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST(Files, AnUnfinishedReplacementLeavesTheOldFileAndNothingElse) {
    const std::wstring folder = LR"(E:\replace)", file = folder + LR"(\file)";
    ASSERT_TRUE(create_folders(folder) && replace_file(file, "old"));
    EXPECT_TRUE(FileReplacement(file).write("abandoned"));
    {
        const UniqueHandle lock(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(replace_file(file, "refused"));
    }
    EXPECT_EQ(read_file(file), "old");
    EXPECT_EQ(list_folder(folder)->size(), 1u);
}

// Large enough that flushes run behind the writes, in pieces that differ, so that a lost or doubled piece shows.
TEST(Files, ALargeReplacementIsWholeOrAbsentWhileFlushesRunBehindIt) {
    const std::wstring folder = LR"(E:\large)", file = folder + LR"(\file)";
    ASSERT_TRUE(create_folders(folder) && replace_file(file, "old"));
    std::string content;
    for (char piece = 0; content.size() < (80u << 20); ++piece) content.append(1 << 20, piece);
    const auto write_in_pieces = [&](FileReplacement& replacement) {
        for (size_t at = 0; at < content.size(); at += 1 << 20)
            if (!replacement.write(std::string_view(content).substr(at, 1 << 20))) return false;
        return true;
    };
    {
        FileReplacement abandoned(file);
        EXPECT_TRUE(write_in_pieces(abandoned));
    }
    EXPECT_EQ(read_file(file), "old");
    EXPECT_EQ(list_folder(folder)->size(), 1u);

    FileReplacement replacement(file);
    EXPECT_TRUE(write_in_pieces(replacement) && replacement.commit());
    EXPECT_TRUE(read_file(file) == content);
    EXPECT_EQ(list_folder(folder)->size(), 1u);
}

TEST(Files, RemovingATreeTakesReadOnlyFilesButNeverAnEmptyPath) {
    const std::wstring file = LR"(E:\tree\deep\file)";
    ASSERT_TRUE(create_folders(folder_of(file)) && replace_file(file, "x"));
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(remove_tree(L""));
    EXPECT_TRUE(remove_tree(LR"(E:\tree)"));
    EXPECT_FALSE(read_file(file));
    EXPECT_TRUE(last_error_is_absence());
}

TEST(Registry, ViewsAreApartAndAbsenceIsToldFromFailure) {
    const std::wstring key = LR"(SOFTWARE\Views\Deep)", text(5000, L'x');
    ASSERT_EQ(write_text(HKEY_LOCAL_MACHINE, key, L"text", text, RegView::x32), ERROR_SUCCESS);
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, key, L"text", RegView::x32), text);

    EXPECT_FALSE(read_text(HKEY_LOCAL_MACHINE, key, L"text", RegView::x64));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_FALSE(read_dword(HKEY_LOCAL_MACHINE, key, L"text", RegView::x32));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_UNSUPPORTED_TYPE});

    EXPECT_NE(delete_key_tree(HKEY_CURRENT_USER, L""), ERROR_SUCCESS);
    EXPECT_EQ(delete_key_tree(HKEY_LOCAL_MACHINE, LR"(SOFTWARE\Views)", RegView::x32), ERROR_SUCCESS);
    EXPECT_FALSE(open_key(HKEY_LOCAL_MACHINE, LR"(SOFTWARE\Views)", KEY_READ, RegView::x32));
}

TEST(Registry, ReadingAllValuesGivesEachWholeAsTheOneByOneReadsDo) {
    const std::wstring key = LR"(SOFTWARE\AllValues)", longer(3000, L'y');
    ASSERT_EQ(write_text(HKEY_CURRENT_USER, key, L"short", L"a"), ERROR_SUCCESS);
    ASSERT_EQ(write_text(HKEY_CURRENT_USER, key, L"longer", longer), ERROR_SUCCESS);
    ASSERT_EQ(write_dword(HKEY_CURRENT_USER, key, L"", 7), ERROR_SUCCESS);
    ASSERT_EQ(write_text(HKEY_CURRENT_USER, key, L"after", L"b"), ERROR_SUCCESS);

    const UniqueKey opened = open_key(HKEY_CURRENT_USER, key, KEY_READ);
    std::vector<std::pair<std::wstring, RegValue>> expected;
    for (const std::wstring& name : value_names(opened.get()))
        expected.emplace_back(name, *read_value(opened.get(), name));
    const auto values = read_values(opened.get());
    EXPECT_EQ(values, expected);
    ASSERT_EQ(values.size(), 4u);
    const auto value_of = [&](const std::wstring& name) {
        return std::ranges::find(values, name, &std::pair<std::wstring, RegValue>::first)->second;
    };
    EXPECT_EQ(value_of(L"longer").text(), longer);
    EXPECT_EQ(value_of(L""), RegValue::of_dword(7));
    EXPECT_EQ(value_of(L"after").text(), L"b");
    EXPECT_TRUE(read_values(nullptr).empty());
    EXPECT_EQ(delete_key_tree(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
}

TEST(Process, TakesInputAndGivesOutputAndExitCode) {
    const auto child = Process::start(L"find needle", {.input = "hay\r\nneedle\r\n", .capture_output = true});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->read_output(), "needle\r\n");
    EXPECT_EQ(run_process(L"cmd /c exit 300"), 300u);
    EXPECT_FALSE(run_process(LR"(C:\missing.exe)"));
}

std::optional<std::string> call(const std::wstring& pipe, std::string request) {
    std::string reply(64, '\0');
    DWORD size = 0;
    for (int attempt = 0; attempt < 3000 && !WaitNamedPipeW(pipe.c_str(), 10); ++attempt) Sleep(10);
    if (!CallNamedPipeW(pipe.c_str(), request.data(), request.size(), reply.data(), reply.size(), &size, 30'000))
        return std::nullopt;
    return reply.substr(0, size);
}

TEST(PipeServer, OutlivesBadClientsAndStopsWhenTold) {
    const PipeServer server{.name = LR"(\\.\pipe\base_test)", .buffer_size = 8, .on_request = [](auto request) {
                                return std::string(request) + "!";
                            }};
    const UniqueHandle stop = make_event();
    auto result = std::async(std::launch::async, [&] { return server.serve(stop.get()); });

    EXPECT_FALSE(call(server.name, "longer than the buffer"));
    EXPECT_TRUE(WaitNamedPipeW(server.name.c_str(), 30'000));
    UniqueHandle(CreateFileW(server.name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)).reset();
    EXPECT_EQ(call(server.name, "ping"), "ping!");

    SetEvent(stop.get());
    EXPECT_EQ(result.get(), 0u);
}

UniqueHandle squat(const wchar_t* name) {
    return UniqueHandle(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                         PIPE_UNLIMITED_INSTANCES, 64, 64, 0, nullptr));
}

TEST(PipeServer, NeverServesBesideAnotherProcessThatHoldsItsName) {
    const wchar_t* const name = LR"(\\.\pipe\base_taken)";
    UniqueHandle squatter = squat(name);
    ASSERT_TRUE(squatter);
    const UniqueHandle stop = make_event();
    const PipeServer once{.name = name, .on_request = [](auto) { return std::string("served"); }};
    EXPECT_EQ(once.serve(stop.get()), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    std::atomic<int> told = 0;
    PipeServer patient = once;
    patient.on_name_taken = [&](DWORD) { ++told; };
    auto result = std::async(std::launch::async, [&] { return patient.serve(stop.get()); });
    for (int attempt = 0; attempt < 3000 && told == 0; ++attempt) Sleep(10);
    EXPECT_EQ(told, 1);
    squatter.reset();
    EXPECT_EQ(call(name, "ping"), "served");
    EXPECT_EQ(told, 1) << "told once";
    SetEvent(stop.get());
    EXPECT_EQ(result.get(), 0u);
}

// Serves one client: reads its message and answers it with "ok", or not at all.
bool serve_one(HANDLE pipe, bool answer) {
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return false;
    char request[64];
    DWORD size = 0;
    if (!ReadFile(pipe, request, sizeof request, &size, nullptr)) return false;
    return !answer || WriteFile(pipe, "ok", 2, &size, nullptr);
}

// Under Wine a server may always act as its client, whatever the client allowed, so that is not shown here.
TEST(PipeClient, BoundsTheWaitForTheReplyAndForAReader) {
    const wchar_t* const name = LR"(\\.\pipe\base_client)";
    const UniqueHandle pipe = squat(name);
    ASSERT_TRUE(pipe);
    auto served = std::async(std::launch::async, [&] { return serve_one(pipe.get(), true); });
    EXPECT_EQ(call_pipe(name, "ping", 64, 30'000, 30'000), "ok");
    EXPECT_TRUE(served.get());
    DisconnectNamedPipe(pipe.get());

    auto silent = std::async(std::launch::async, [&] { return serve_one(pipe.get(), false); });
    EXPECT_FALSE(call_pipe(name, "ping", 64, 30'000, 500));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(silent.get());
    DisconnectNamedPipe(pipe.get());

    // A reader that never reads: the write gives up once the pipe's buffer is full.
    auto deaf = std::async(std::launch::async, [&] { return ConnectNamedPipe(pipe.get(), nullptr); });
    const UniqueHandle client = open_pipe(name, GENERIC_WRITE, 30'000);
    ASSERT_TRUE(client);
    EXPECT_FALSE(write_pipe(client.get(), std::string(1 << 20, 'x'), 500));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WAIT_TIMEOUT));
    deaf.get();
}

// Wine keeps no access list of a file beyond its modes, so what is shown here is which places are refused.
TEST(Security, OnlyAPlainFolderIsAPlaceToWrite) {
    const std::wstring folder = LR"(E:\product)";
    ASSERT_TRUE(create_product_folder(folder));
    EXPECT_TRUE(create_product_folder(folder)) << "again";
    ASSERT_TRUE(create_folders(folder + LR"(\inner)"));
    EXPECT_TRUE(is_trusted_folder(folder + LR"(\inner)"));
    EXPECT_FALSE(is_trusted_folder(folder + LR"(\missing)"));
    ASSERT_TRUE(replace_file(folder + LR"(\file)", ""));
    EXPECT_FALSE(is_trusted_folder(folder + LR"(\file)"));
    EXPECT_FALSE(create_product_folder(folder + LR"(\file)"));
}

}  // namespace
}  // namespace vemo
