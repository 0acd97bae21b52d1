// The real provider and the logon host's events, as objects that write down their calls and count their references.
#pragma once

#include <sstream>
#include <vector>

#include "logon/common/com_object.h"
#include "logon/common/credential_provider.h"

namespace vemo::logon {

// A success code that no wrapper would make up.
constexpr HRESULT kInnerResult = 0x1234;

inline std::string last_call;

inline std::string describe(const char* method, auto... arguments) {
    std::ostringstream text;
    text << method;
    ((text << ' ' << (UINT_PTR)arguments), ...);
    return text.str();
}

#define NOTES(...) \
    override { return last_call = describe(__func__ __VA_OPT__(, ) __VA_ARGS__), kInnerResult; }

template <class... Interfaces> struct Counted : Interfaces... {
    ULONG references = 0;

    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
};

struct FakeHostEvents : Counted<ICredentialProviderCredentialEvents2> {
    STDMETHODIMP QueryInterface(REFIID asked, void** out) override {
        return offer_interfaces<ICredentialProviderCredentialEvents2>(this, asked, out);
    }
    STDMETHODIMP SetFieldState(Sender a, DWORD b, FieldState c) NOTES(a, b, c);
    STDMETHODIMP SetFieldInteractiveState(Sender a, DWORD b, InteractiveState c) NOTES(a, b, c);
    STDMETHODIMP SetFieldString(Sender a, DWORD b, LPCWSTR c) NOTES(a, b, c);
    STDMETHODIMP SetFieldCheckbox(Sender a, DWORD b, BOOL c, LPCWSTR d) NOTES(a, b, c, d);
    STDMETHODIMP SetFieldBitmap(Sender a, DWORD b, HBITMAP c) NOTES(a, b, c);
    STDMETHODIMP SetFieldComboBoxSelectedItem(Sender a, DWORD b, DWORD c) NOTES(a, b, c);
    STDMETHODIMP DeleteFieldComboBoxItem(Sender a, DWORD b, DWORD c) NOTES(a, b, c);
    STDMETHODIMP AppendFieldComboBoxItem(Sender a, DWORD b, LPCWSTR c) NOTES(a, b, c);
    STDMETHODIMP SetFieldSubmitButton(Sender a, DWORD b, DWORD c) NOTES(a, b, c);
    STDMETHODIMP OnCreatingWindow(HWND* a) NOTES(a);
    STDMETHODIMP BeginFieldUpdates() NOTES();
    STDMETHODIMP EndFieldUpdates() NOTES();
    STDMETHODIMP SetFieldOptions(Sender a, DWORD b, FieldOptions c) NOTES(a, b, c);
};

struct FakeCredential : Counted<ICredentialProviderCredential2> {
    ComPtr<ICredentialProviderCredentialEvents> events;
    std::wstring packed;
    SerializationResponse response = CPGSR_RETURN_CREDENTIAL_FINISHED;
    HRESULT serialization_result = kInnerResult;

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override {
        return offer_interfaces<ICredentialProviderCredential2>(this, asked, out);
    }
    STDMETHODIMP Advise(ICredentialProviderCredentialEvents* given) override { return events = given, kInnerResult; }
    STDMETHODIMP GetSerialization(SerializationResponse* out, Serialization* serialization, LPWSTR*,
                                  StatusIcon*) override {
        *out = response;
        *serialization = {.cbSerialization = ULONG(packed.size() * sizeof(wchar_t)),
                          .rgbSerialization = (BYTE*)packed.data()};
        return serialization_result;
    }
    STDMETHODIMP UnAdvise() NOTES();
    STDMETHODIMP SetSelected(BOOL* a) NOTES(a);
    STDMETHODIMP SetDeselected() NOTES();
    STDMETHODIMP GetFieldState(DWORD a, FieldState* b, InteractiveState* c) NOTES(a, b, c);
    STDMETHODIMP GetStringValue(DWORD a, LPWSTR* b) NOTES(a, b);
    STDMETHODIMP GetBitmapValue(DWORD a, HBITMAP* b) NOTES(a, b);
    STDMETHODIMP GetCheckboxValue(DWORD a, BOOL* b, LPWSTR* c) NOTES(a, b, c);
    STDMETHODIMP GetSubmitButtonValue(DWORD a, DWORD* b) NOTES(a, b);
    STDMETHODIMP GetComboBoxValueCount(DWORD a, DWORD* b, DWORD* c) NOTES(a, b, c);
    STDMETHODIMP GetComboBoxValueAt(DWORD a, DWORD b, LPWSTR* c) NOTES(a, b, c);
    STDMETHODIMP SetStringValue(DWORD a, LPCWSTR b) NOTES(a, b);
    STDMETHODIMP SetCheckboxValue(DWORD a, BOOL b) NOTES(a, b);
    STDMETHODIMP SetComboBoxSelectedValue(DWORD a, DWORD b) NOTES(a, b);
    STDMETHODIMP CommandLinkClicked(DWORD a) NOTES(a);
    STDMETHODIMP ReportResult(LONG a, LONG b, LPWSTR* c, StatusIcon* d) NOTES(a, b, c, d);
    STDMETHODIMP GetUserSid(LPWSTR* a) NOTES(a);
};

struct FakeProvider : Counted<ICredentialProvider, ICredentialProviderSetUserArray, IClassFactory> {
    FakeCredential credential;
    CLSID asked_class{};
    DWORD fields = 2, credentials = 1;
    HRESULT class_result = S_OK, creation_result = S_OK, scenario_result = kInnerResult;

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override {
        return offer_interfaces<ICredentialProvider, ICredentialProviderSetUserArray, IClassFactory>(this, asked, out);
    }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID asked, void** out) override {
        return FAILED(creation_result) ? creation_result : QueryInterface(asked, out);
    }
    STDMETHODIMP SetUsageScenario(Scenario a, DWORD b) override {
        return last_call = describe(__func__, a, b), scenario_result;
    }
    STDMETHODIMP GetFieldDescriptorCount(DWORD* count) override { return *count = fields, S_OK; }
    STDMETHODIMP GetCredentialCount(DWORD* count, DWORD* default_index, BOOL* auto_logon) override {
        return *count = credentials, *default_index = 7, *auto_logon = TRUE, S_OK;
    }
    // It has only one, however many it promises.
    STDMETHODIMP GetCredentialAt(DWORD index, ICredentialProviderCredential** out) override {
        return index ? E_ABORT : (credential.AddRef(), *out = &credential, S_OK);
    }
    STDMETHODIMP LockServer(BOOL a) NOTES(a);
    STDMETHODIMP SetSerialization(const Serialization* a) NOTES(a);
    STDMETHODIMP Advise(ICredentialProviderEvents* a, UINT_PTR b) NOTES(a, b);
    STDMETHODIMP UnAdvise() NOTES();
    STDMETHODIMP GetFieldDescriptorAt(DWORD a, FieldDescriptor** b) NOTES(a, b);
    STDMETHODIMP SetUserArray(ICredentialProviderUserArray* a) NOTES(a);
};

}  // namespace vemo::logon
