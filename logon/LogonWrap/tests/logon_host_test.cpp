// A small logon host, which loads the real wrappers around a fake provider.
#include <gtest/gtest.h>

#include <future>

#include "base/encoding.h"
#include "base/files.h"
#include "base/pipe_server.h"
#include "base/registry.h"
#include "base/text.h"
#include "logon/LogonWrap/tests/fakes.h"

namespace vemo::logon {
namespace {

constexpr CLSID kClsid{0xabcdef01, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
constexpr wchar_t kClsidText[] = L"{ABCDEF01-0002-0003-0405-060708090A0B}";
// Beside the 32-bit delivery, a host of 64 bits lies in C:\test\x64, with the doubles of its width below it.
const std::wstring kDoubles = join_path(folder_of(module_path()), L"doubles");
const std::wstring kFakeDll = join_path(kDoubles, L"fake_provider.dll");
constexpr wchar_t kLoggedOnFlag[] = LR"(Z:\states\userloggedon.ini)";

FakeProvider* current_fake;

extern "C" __declspec(dllexport) HRESULT WINAPI fake_class_object(REFCLSID clsid, REFIID asked, void** out) {
    current_fake->asked_class = clsid;
    return FAILED(current_fake->class_result) ? current_fake->class_result : current_fake->QueryInterface(asked, out);
}

void register_server(const wchar_t* dll) {
    write_text(HKEY_LOCAL_MACHINE, LR"(SOFTWARE\Classes\CLSID\)" + std::wstring(kClsidText) + LR"(\InProcServer32)",
               L"", dll);
}

void save_path(const std::wstring& dll) {
    write_text(HKEY_LOCAL_MACHINE, LR"(SYSTEM\VEMO\CredentialProviders)", kClsidText, dll);
}

// Calls the method with a distinct number for each argument, and expects the fake behind it to get the same numbers.
// A sender is to arrive as `sender`, where one is given.
template <class Object, class Interface, class... Arguments>
void expect_forwarded(Object* object, HRESULT (STDMETHODCALLTYPE Interface::*method)(Arguments...), const char* name,
                      void* sender = nullptr) {
    UINT_PTR number = 0;
    [[maybe_unused]] const auto next = [&] { return ++number; };
    const std::tuple<Arguments...> arguments{(Arguments)next()...};
    EXPECT_EQ(std::apply(std::bind_front(method, object), arguments), kInnerResult) << name;

    std::string expected = name;
    for (UINT_PTR index = 1; index <= number; ++index)
        expected += describe("", index == 1 && sender ? UINT_PTR(sender) : index);
    EXPECT_EQ(last_call, expected);
}
#define EXPECT_FORWARDED(object, method, ...)                                              \
    expect_forwarded(object.Get(), &std::remove_pointer_t<decltype(object.Get())>::method, \
                     #method __VA_OPT__(, ) __VA_ARGS__)

class LogonHost : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(unpacker_ && wrapper_);
        current_fake = &fake_;
        register_server(L"LogonWrap.dll");
        save_path(kFakeDll);
        ASSERT_EQ(create(kClsid), S_OK);
    }

    // However a test went, nothing may be left counted or loaded.
    void TearDown() override {
        const auto can_unload = find_export<LPFNCANUNLOADNOW>(wrapper_.get(), "DllCanUnloadNow");
        EXPECT_EQ(can_unload(), S_FALSE);
        provider_.Reset();
        credential_.Reset();
        fake_.credential.events.Reset();
        EXPECT_EQ(can_unload(), S_OK);
        EXPECT_EQ(fake_.references + fake_.credential.references + host_events_.references, 0u);
        EXPECT_FALSE(GetModuleHandleW(kFakeDll.c_str()));
    }

    HRESULT create(REFCLSID clsid) {
        ComPtr<IClassFactory> factory;
        const auto get_class_object = find_export<LPFNGETCLASSOBJECT>(wrapper_.get(), "DllGetClassObject");
        const HRESULT result = get_class_object(clsid, IID_PPV_ARGS(&factory));
        return FAILED(result) ? result
                              : factory->CreateInstance(nullptr, IID_PPV_ARGS(provider_.ReleaseAndGetAddressOf()));
    }

    HRESULT start() { return provider_->SetUsageScenario(CPUS_LOGON, 9); }
    HRESULT enumerate() { return provider_->GetCredentialCount(&count_, &default_index_, &auto_logon_); }

    void take_credential() {
        ComPtr<ICredentialProviderCredential> credential;
        ASSERT_EQ(start(), kInnerResult);
        ASSERT_EQ(enumerate(), S_OK);
        ASSERT_EQ(provider_->GetCredentialAt(0, &credential), S_OK);
        ASSERT_EQ(credential.As(&credential_), S_OK);
    }

    HRESULT log_on(std::wstring packed) {
        fake_.credential.packed = std::move(packed);
        SerializationResponse response{};
        Serialization serialization{};
        return credential_->GetSerialization(&response, &serialization, nullptr, nullptr);
    }

    UniqueModule unpacker_{LoadLibraryW(join_path(kDoubles, L"credui.dll").c_str())};
    UniqueModule wrapper_{LoadLibraryW(GetParam())};
    FakeProvider fake_;
    FakeHostEvents host_events_;
    ComPtr<ICredentialProvider> provider_;
    ComPtr<ICredentialProviderCredential2> credential_;
    DWORD count_ = 99, default_index_ = 99;
    BOOL auto_logon_ = FALSE;
};

// A host loads only the wrappers of its own width: the delivery's 32-bit one, or its 64-bit one, or in the 64-bit build
// both files.
constexpr const wchar_t* kWrappers[] = {
#ifdef WITH_LogonWrap
    LR"(C:\VEMO\bin\LogonWrap.dll)",
#endif
#ifdef WITH_LogonWrap64
    LR"(C:\VEMO\bin\x64\LogonWrap.dll)",
#endif
};
INSTANTIATE_TEST_SUITE_P(Widths, LogonHost, testing::ValuesIn(kWrappers));

TEST_P(LogonHost, ForwardsEveryCallOfProviderAndCredential) {
    ASSERT_NO_FATAL_FAILURE(take_credential());
    EXPECT_EQ(last_call, "SetUsageScenario 1 9");
    EXPECT_EQ(std::tuple(count_, default_index_, auto_logon_), std::tuple(1u, 7u, TRUE));

    ComPtr<ICredentialProviderSetUserArray> users;
    ASSERT_EQ(provider_.As(&users), S_OK);
    EXPECT_FORWARDED(users, SetUserArray);
    users.Reset();
    EXPECT_FORWARDED(provider_, SetSerialization);
    EXPECT_FORWARDED(provider_, Advise);
    EXPECT_FORWARDED(provider_, UnAdvise);
    EXPECT_FORWARDED(provider_, GetFieldDescriptorAt);
    EXPECT_FORWARDED(credential_, SetSelected);
    EXPECT_FORWARDED(credential_, SetDeselected);
    EXPECT_FORWARDED(credential_, GetFieldState);
    EXPECT_FORWARDED(credential_, GetStringValue);
    EXPECT_FORWARDED(credential_, GetBitmapValue);
    EXPECT_FORWARDED(credential_, GetCheckboxValue);
    EXPECT_FORWARDED(credential_, GetSubmitButtonValue);
    EXPECT_FORWARDED(credential_, GetComboBoxValueCount);
    EXPECT_FORWARDED(credential_, GetComboBoxValueAt);
    EXPECT_FORWARDED(credential_, SetStringValue);
    EXPECT_FORWARDED(credential_, SetCheckboxValue);
    EXPECT_FORWARDED(credential_, SetComboBoxSelectedValue);
    EXPECT_FORWARDED(credential_, CommandLinkClicked);
    EXPECT_FORWARDED(credential_, ReportResult);
    EXPECT_FORWARDED(credential_, GetUserSid);
}

TEST_P(LogonHost, ForwardsEveryEventWhileTheCredentialLives) {
    ASSERT_NO_FATAL_FAILURE(take_credential());
    ASSERT_EQ(credential_->Advise(&host_events_), kInnerResult);
    ComPtr<ICredentialProviderCredentialEvents2> events;
    ASSERT_EQ(fake_.credential.events.As(&events), S_OK);

    EXPECT_FORWARDED(events, SetFieldState, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldInteractiveState, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldString, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldCheckbox, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldBitmap, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldComboBoxSelectedItem, credential_.Get());
    EXPECT_FORWARDED(events, DeleteFieldComboBoxItem, credential_.Get());
    EXPECT_FORWARDED(events, AppendFieldComboBoxItem, credential_.Get());
    EXPECT_FORWARDED(events, SetFieldSubmitButton, credential_.Get());
    EXPECT_FORWARDED(events, OnCreatingWindow);
    EXPECT_FORWARDED(events, BeginFieldUpdates);
    EXPECT_FORWARDED(events, EndFieldUpdates);
    EXPECT_FORWARDED(events, SetFieldOptions, credential_.Get());

    EXPECT_EQ(credential_->UnAdvise(), S_OK);
    EXPECT_EQ(last_call, "UnAdvise");
    EXPECT_EQ(events->BeginFieldUpdates(), E_FAIL);

    // A host that forgets UnAdvise must not leave the inner credential with a way to a freed object.
    credential_->Advise(&host_events_);
    provider_.Reset();
    EXPECT_TRUE(GetModuleHandleW(kFakeDll.c_str()));
    credential_.Reset();
    EXPECT_EQ(fake_.credential.events->SetFieldString(nullptr, 0, L""), E_FAIL);
}

TEST_P(LogonHost, ReportsOnlyADomainUserAndNeverThePassword) {
    ASSERT_NO_FATAL_FAILURE(take_credential());
    ASSERT_TRUE(create_folders(LR"(Z:\states)") && replace_file(LR"(Z:\states\sessgate_running.ini)", ""));
    ASSERT_TRUE(remove_file(kLoggedOnFlag));
    std::vector<std::string> messages;
    const PipeServer gate{.name = LR"(\\.\pipe\SessGate)", .buffer_size = 4096, .on_request = [&](auto message) {
                              messages.emplace_back(message);
                              return "0";
                          }};
    const UniqueHandle stop = make_event();
    auto serving = std::async(std::launch::async, [&] { return gate.serve(stop.get()); });
    for (int attempt = 0; attempt < 3000 && !WaitNamedPipeW(gate.name.c_str(), 10); ++attempt) Sleep(10);

    for (const wchar_t* packed : {L"anna@corp:secret", L"CORP\\an\tna:secret", L"not unpackable", L""})
        EXPECT_EQ(log_on(packed), kInnerResult);
    fake_.credential.response = CPGSR_NO_CREDENTIAL_NOT_FINISHED;
    EXPECT_EQ(log_on(L"CORP\\early:secret"), kInnerResult);
    fake_.credential.response = CPGSR_RETURN_CREDENTIAL_FINISHED;
    fake_.credential.serialization_result = E_ABORT;
    EXPECT_EQ(log_on(L"CORP\\failed:secret"), E_ABORT);
    EXPECT_FALSE(is_file(kLoggedOnFlag));

    fake_.credential.serialization_result = kInnerResult;
    EXPECT_EQ(log_on(L"CORP\\anna:secret"), kInnerResult);
    SetEvent(stop.get());
    serving.get();
    std::string expected(utf16_bytes(L"256\tanna\tCORP"));
    expected.resize(2048);
    EXPECT_EQ(messages, std::vector{expected});
    EXPECT_EQ(read_file(kLoggedOnFlag), "\xFF\xFE");

    const std::wstring log = decode_text(read_file(LR"(C:\VEMO\upd\xplog.txt)").value_or(""));
    EXPECT_NE(log.find(L"Unable to unpack the credentials."), log.npos);
    EXPECT_EQ(log.find(L"secret"), log.npos);
    EXPECT_EQ(log_on(L"CORP\\anna:secret"), kInnerResult) << "without the pipe";
}

// Writing the report and waiting for the answer have 6 s each; a peer that holds the logon longer breaks it.
TEST_P(LogonHost, ASessionServiceThatNeverAnswersHoldsTheLogonOnlyForAWhile) {
    ASSERT_NO_FATAL_FAILURE(take_credential());
    ASSERT_TRUE(create_folders(LR"(Z:\states)") && replace_file(LR"(Z:\states\sessgate_running.ini)", ""));
    constexpr ULONGLONG kBoundMs = 6000, kLateMs = 4000;
    const auto expect_held_for_the_bound = [&](const char* peer) {
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(log_on(L"CORP\\anna:secret"), kInnerResult) << peer;
        const ULONGLONG held = GetTickCount64() - start;
        EXPECT_GE(held, kBoundMs - 100) << peer;
        EXPECT_LT(held, kBoundMs + kLateMs) << peer;
    };
    const std::wstring name = LR"(\\.\pipe\SessGate)";
    {
        // The report does not fit in this peer's buffer, and it never reads.
        const UniqueHandle deaf(
            CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1, 1, 0, nullptr));
        ASSERT_TRUE(deaf);
        expect_held_for_the_bound("a peer that takes nothing");
    }

    const UniqueHandle released = make_event();
    const PipeServer gate{.name = name, .buffer_size = 4096, .on_request = [&](auto) {
                              WaitForSingleObject(released.get(), INFINITE);
                              return "0";
                          }};
    const UniqueHandle stop = make_event();
    auto serving = std::async(std::launch::async, [&] { return gate.serve(stop.get()); });
    for (int attempt = 0; attempt < 3000 && !WaitNamedPipeW(gate.name.c_str(), 10); ++attempt) Sleep(10);
    expect_held_for_the_bound("a peer that takes the report and never answers");
    SetEvent(released.get());
    SetEvent(stop.get());
    serving.get();
}

TEST_P(LogonHost, ABrokenProviderGivesTheHostAnError) {
    // The wrapper's own file, as a provider saved with it by an older filter: it would stand in for itself for ever.
    const std::pair<std::wstring, HRESULT> paths[] = {{LR"(C:\missing.dll)", E_UNEXPECTED},
                                                      {to_upper(GetParam()), E_UNEXPECTED},
                                                      {L"version.dll", E_UNEXPECTED},
                                                      {L"NcpCredentialProvider.dll", E_NOTIMPL},
                                                      {L"%SystemDrive%" + kFakeDll.substr(2), kInnerResult}};
    for (const auto& [path, result] : paths) {
        save_path(path);
        EXPECT_EQ(start(), result) << path;
    }
    for (HRESULT* step : {&fake_.scenario_result, &fake_.creation_result, &fake_.class_result}) {
        *step = E_ABORT;
        EXPECT_EQ(start(), E_ABORT);
        EXPECT_EQ(provider_->UnAdvise(), E_UNEXPECTED);
        EXPECT_EQ(enumerate(), E_UNEXPECTED);
        *step = S_OK;
    }
    delete_value(HKEY_LOCAL_MACHINE, LR"(SYSTEM\VEMO\CredentialProviders)", kClsidText);
    EXPECT_EQ(start(), E_UNEXPECTED);
    register_server(L"logonwrap.dll");
    EXPECT_EQ(create(kClsid), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_P(LogonHost, AFailedOrEmptyEnumerationLeavesNoCredential) {
    ASSERT_NO_FATAL_FAILURE(take_credential());
    ComPtr<ICredentialProviderCredential> credential;
    fake_.credentials = 2;
    EXPECT_EQ(enumerate(), E_ABORT);
    EXPECT_EQ(provider_->GetCredentialAt(0, &credential), E_INVALIDARG);
    fake_.fields = 0;
    EXPECT_EQ(enumerate(), S_OK);
    EXPECT_EQ(count_, 0u);
}

TEST_P(LogonHost, ItsOwnClassWrapsThePasswordProvider) {
    CLSID own{}, password{};
    CLSIDFromString(L"{B71E3F08-2C94-4A5D-8E6B-1F0D72A93C45}", &own);
    CLSIDFromString(L"{60B78E88-EAD8-445C-9CFD-0B87F74EA6CD}", &password);
    ASSERT_TRUE(CopyFileW(kFakeDll.c_str(), LR"(C:\windows\system32\authui.dll)", FALSE));
    ASSERT_EQ(create(own), S_OK);
    EXPECT_EQ(start(), kInnerResult);
    EXPECT_EQ(fake_.asked_class, password);
}

}  // namespace
}  // namespace vemo::logon
