// Passes the inner credential's events to the logon host, which knows only the wrapping credential as their sender.
#pragma once

#include <string>

#include "logon/common/com_object.h"
#include "logon/common/credential_provider.h"

namespace vemo::logon {

class CVemoCredentialEvents final : public ComObject<ICredentialProviderCredentialEvents2> {
public:
    // Borrows both until detach(): counting the credential would close a cycle through the inner one.
    CVemoCredentialEvents(const std::wstring& dll_path, Sender credential, ICredentialProviderCredentialEvents* host);
    void detach() { host_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override;

    STDMETHODIMP SetFieldState(Sender, DWORD field, FieldState state) override;
    STDMETHODIMP SetFieldInteractiveState(Sender, DWORD field, InteractiveState state) override;
    STDMETHODIMP SetFieldString(Sender, DWORD field, LPCWSTR text) override;
    STDMETHODIMP SetFieldCheckbox(Sender, DWORD field, BOOL checked, LPCWSTR label) override;
    STDMETHODIMP SetFieldBitmap(Sender, DWORD field, HBITMAP bitmap) override;
    STDMETHODIMP SetFieldComboBoxSelectedItem(Sender, DWORD field, DWORD item) override;
    STDMETHODIMP DeleteFieldComboBoxItem(Sender, DWORD field, DWORD item) override;
    STDMETHODIMP AppendFieldComboBoxItem(Sender, DWORD field, LPCWSTR text) override;
    STDMETHODIMP SetFieldSubmitButton(Sender, DWORD field, DWORD adjacent_to) override;
    STDMETHODIMP OnCreatingWindow(HWND* owner) override;

    STDMETHODIMP BeginFieldUpdates() override;
    STDMETHODIMP EndFieldUpdates() override;
    STDMETHODIMP SetFieldOptions(Sender, DWORD field, FieldOptions options) override;

private:
    using Host = ICredentialProviderCredentialEvents;
    using NewerHost = ICredentialProviderCredentialEvents2;

    HRESULT forward(auto method, auto... arguments) { return host_ ? (host_->*method)(arguments...) : E_FAIL; }
    HRESULT forward_to_newer(auto method, auto... arguments) {
        return host_ ? call_as<NewerHost>(host_, [&](NewerHost& host) { return (host.*method)(arguments...); })
                     : E_FAIL;
    }

    ModuleUse use_;
    UniqueModule module_;
    Sender credential_;
    Host* host_;
};

}  // namespace vemo::logon
