// The interfaces between the Windows logon host and its credential providers, for which MinGW-w64 has no header.
// The order of the methods is the binary contract.
#pragma once

#include <unknwn.h>

enum CREDENTIAL_PROVIDER_USAGE_SCENARIO : int {
    CPUS_INVALID,
    CPUS_LOGON,
    CPUS_UNLOCK_WORKSTATION,
    CPUS_CHANGE_PASSWORD,
    CPUS_CREDUI,
    CPUS_PLAP,
};

enum CREDENTIAL_PROVIDER_GET_SERIALIZATION_RESPONSE : int {
    CPGSR_NO_CREDENTIAL_NOT_FINISHED,
    CPGSR_NO_CREDENTIAL_FINISHED,
    CPGSR_RETURN_CREDENTIAL_FINISHED,
    CPGSR_RETURN_NO_CREDENTIAL_FINISHED,
};

struct CREDENTIAL_PROVIDER_CREDENTIAL_SERIALIZATION {
    ULONG ulAuthenticationPackage;
    GUID clsidCredentialProvider;
    ULONG cbSerialization;
    BYTE* rgbSerialization;
};

namespace vemo::logon {

using Scenario = CREDENTIAL_PROVIDER_USAGE_SCENARIO;
using Serialization = CREDENTIAL_PROVIDER_CREDENTIAL_SERIALIZATION;
using SerializationResponse = CREDENTIAL_PROVIDER_GET_SERIALIZATION_RESPONSE;

// We only pass these on.
enum class FieldState : int {};
enum class InteractiveState : int {};
enum class FieldOptions : int {};
enum class StatusIcon : int {};
struct FieldDescriptor;
struct ICredentialProviderEvents;
struct ICredentialProviderUserArray;

struct ICredentialProviderCredential;

struct ICredentialProviderCredentialEvents : IUnknown {
    using Sender = ICredentialProviderCredential*;

    STDMETHOD(SetFieldState)(Sender sender, DWORD field, FieldState state) = 0;
    STDMETHOD(SetFieldInteractiveState)(Sender sender, DWORD field, InteractiveState state) = 0;
    STDMETHOD(SetFieldString)(Sender sender, DWORD field, LPCWSTR text) = 0;
    STDMETHOD(SetFieldCheckbox)(Sender sender, DWORD field, BOOL checked, LPCWSTR label) = 0;
    STDMETHOD(SetFieldBitmap)(Sender sender, DWORD field, HBITMAP bitmap) = 0;
    STDMETHOD(SetFieldComboBoxSelectedItem)(Sender sender, DWORD field, DWORD item) = 0;
    STDMETHOD(DeleteFieldComboBoxItem)(Sender sender, DWORD field, DWORD item) = 0;
    STDMETHOD(AppendFieldComboBoxItem)(Sender sender, DWORD field, LPCWSTR text) = 0;
    STDMETHOD(SetFieldSubmitButton)(Sender sender, DWORD field, DWORD adjacent_to) = 0;
    STDMETHOD(OnCreatingWindow)(HWND* owner) = 0;
};

struct ICredentialProviderCredentialEvents2 : ICredentialProviderCredentialEvents {
    STDMETHOD(BeginFieldUpdates)() = 0;
    STDMETHOD(EndFieldUpdates)() = 0;
    STDMETHOD(SetFieldOptions)(Sender sender, DWORD field, FieldOptions options) = 0;
};

struct ICredentialProviderCredential : IUnknown {
    STDMETHOD(Advise)(ICredentialProviderCredentialEvents* events) = 0;
    STDMETHOD(UnAdvise)() = 0;
    STDMETHOD(SetSelected)(BOOL* auto_logon) = 0;
    STDMETHOD(SetDeselected)() = 0;
    STDMETHOD(GetFieldState)(DWORD field, FieldState* state, InteractiveState* interactive) = 0;
    STDMETHOD(GetStringValue)(DWORD field, LPWSTR* text) = 0;
    STDMETHOD(GetBitmapValue)(DWORD field, HBITMAP* bitmap) = 0;
    STDMETHOD(GetCheckboxValue)(DWORD field, BOOL* checked, LPWSTR* label) = 0;
    STDMETHOD(GetSubmitButtonValue)(DWORD field, DWORD* adjacent_to) = 0;
    STDMETHOD(GetComboBoxValueCount)(DWORD field, DWORD* count, DWORD* selected) = 0;
    STDMETHOD(GetComboBoxValueAt)(DWORD field, DWORD item, LPWSTR* text) = 0;
    STDMETHOD(SetStringValue)(DWORD field, LPCWSTR text) = 0;
    STDMETHOD(SetCheckboxValue)(DWORD field, BOOL checked) = 0;
    STDMETHOD(SetComboBoxSelectedValue)(DWORD field, DWORD item) = 0;
    STDMETHOD(CommandLinkClicked)(DWORD field) = 0;
    STDMETHOD(GetSerialization)
    (SerializationResponse* response, Serialization* serialization, LPWSTR* status_text, StatusIcon* icon) = 0;
    STDMETHOD(ReportResult)(LONG status, LONG substatus, LPWSTR* status_text, StatusIcon* icon) = 0;
};

struct ICredentialProviderCredential2 : ICredentialProviderCredential {
    STDMETHOD(GetUserSid)(LPWSTR* sid) = 0;
};

struct ICredentialProvider : IUnknown {
    STDMETHOD(SetUsageScenario)(Scenario scenario, DWORD flags) = 0;
    STDMETHOD(SetSerialization)(const Serialization* serialization) = 0;
    STDMETHOD(Advise)(ICredentialProviderEvents* events, UINT_PTR context) = 0;
    STDMETHOD(UnAdvise)() = 0;
    STDMETHOD(GetFieldDescriptorCount)(DWORD* count) = 0;
    STDMETHOD(GetFieldDescriptorAt)(DWORD index, FieldDescriptor** descriptor) = 0;
    STDMETHOD(GetCredentialCount)(DWORD* count, DWORD* default_index, BOOL* auto_logon) = 0;
    STDMETHOD(GetCredentialAt)(DWORD index, ICredentialProviderCredential** credential) = 0;
};

struct ICredentialProviderSetUserArray : IUnknown {
    STDMETHOD(SetUserArray)(ICredentialProviderUserArray* users) = 0;
};

struct ICredentialProviderFilter : IUnknown {
    STDMETHOD(Filter)(Scenario scenario, DWORD flags, GUID* providers, BOOL* allowed, DWORD count) = 0;
    STDMETHOD(UpdateRemoteCredential)(const Serialization* in, Serialization* out) = 0;
};

}  // namespace vemo::logon

// clang-format off
__CRT_UUID_DECL(vemo::logon::ICredentialProvider,
                0xd27c3481, 0x5a1c, 0x45b2, 0x8a, 0xaa, 0xc2, 0x0e, 0xbb, 0xe8, 0x22, 0x9e)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderFilter,
                0xa5da53f9, 0xd475, 0x4080, 0xa1, 0x20, 0x91, 0x0c, 0x4a, 0x73, 0x98, 0x80)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderCredential,
                0x63913a93, 0x40c1, 0x481a, 0x81, 0x8d, 0x40, 0x72, 0xff, 0x8c, 0x70, 0xcc)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderCredential2,
                0xfd672c54, 0x40ea, 0x4d6e, 0x9b, 0x49, 0xcf, 0xb1, 0xa7, 0x50, 0x7b, 0xd7)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderCredentialEvents,
                0xfa6fa76b, 0x66b7, 0x4b11, 0x95, 0xf1, 0x86, 0x17, 0x11, 0x18, 0xe8, 0x16)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderCredentialEvents2,
                0xb53c00b6, 0x9922, 0x4b78, 0xb1, 0xf4, 0xdd, 0xfe, 0x77, 0x4d, 0xc3, 0x9b)
__CRT_UUID_DECL(vemo::logon::ICredentialProviderSetUserArray,
                0x095c1484, 0x1c0c, 0x4388, 0x9c, 0x6d, 0x50, 0x0e, 0x61, 0xbf, 0x84, 0xbd)
// clang-format on
