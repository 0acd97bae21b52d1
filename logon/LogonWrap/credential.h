// One tile of the logon screen. The host gets every result of the inner credential unchanged.
#pragma once

#include "logon/LogonWrap/events.h"

namespace vemo::logon {

class CVemoCredential final : public ComObject<ICredentialProviderCredential2> {
public:
    CVemoCredential(std::wstring dll_path, ComPtr<ICredentialProviderCredential> inner);

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override;

    STDMETHODIMP Advise(ICredentialProviderCredentialEvents* events) override;
    STDMETHODIMP UnAdvise() override;
    STDMETHODIMP GetFieldState(DWORD field, FieldState* state, InteractiveState* interactive) override;
    STDMETHODIMP GetSerialization(SerializationResponse* response, Serialization* serialization, LPWSTR* status_text,
                                  StatusIcon* icon) override;
    STDMETHODIMP GetUserSid(LPWSTR* sid) override;

    STDMETHODIMP SetSelected(BOOL* auto_logon) override { return forward(&Inner::SetSelected, auto_logon); }
    STDMETHODIMP SetDeselected() override { return forward(&Inner::SetDeselected); }
    STDMETHODIMP GetStringValue(DWORD field, LPWSTR* text) override {
        return forward(&Inner::GetStringValue, field, text);
    }
    STDMETHODIMP GetBitmapValue(DWORD field, HBITMAP* bitmap) override {
        return forward(&Inner::GetBitmapValue, field, bitmap);
    }
    STDMETHODIMP GetCheckboxValue(DWORD field, BOOL* checked, LPWSTR* label) override {
        return forward(&Inner::GetCheckboxValue, field, checked, label);
    }
    STDMETHODIMP GetSubmitButtonValue(DWORD field, DWORD* adjacent_to) override {
        return forward(&Inner::GetSubmitButtonValue, field, adjacent_to);
    }
    STDMETHODIMP GetComboBoxValueCount(DWORD field, DWORD* count, DWORD* selected) override {
        return forward(&Inner::GetComboBoxValueCount, field, count, selected);
    }
    STDMETHODIMP GetComboBoxValueAt(DWORD field, DWORD item, LPWSTR* text) override {
        return forward(&Inner::GetComboBoxValueAt, field, item, text);
    }
    STDMETHODIMP SetStringValue(DWORD field, LPCWSTR text) override {
        return forward(&Inner::SetStringValue, field, text);
    }
    STDMETHODIMP SetCheckboxValue(DWORD field, BOOL checked) override {
        return forward(&Inner::SetCheckboxValue, field, checked);
    }
    STDMETHODIMP SetComboBoxSelectedValue(DWORD field, DWORD item) override {
        return forward(&Inner::SetComboBoxSelectedValue, field, item);
    }
    STDMETHODIMP CommandLinkClicked(DWORD field) override { return forward(&Inner::CommandLinkClicked, field); }
    STDMETHODIMP ReportResult(LONG status, LONG substatus, LPWSTR* status_text, StatusIcon* icon) override {
        return forward(&Inner::ReportResult, status, substatus, status_text, icon);
    }

private:
    using Inner = ICredentialProviderCredential;

    ~CVemoCredential() override { drop_events(); }

    HRESULT forward(auto method, auto... arguments) {
        return inner_ ? (inner_.Get()->*method)(arguments...) : E_UNEXPECTED;
    }
    void drop_events();

    ModuleUse use_;
    std::wstring dll_path_;
    UniqueModule module_;
    ComPtr<Inner> inner_;
    ComPtr<ICredentialProviderCredentialEvents> host_events_;
    ComPtr<CVemoCredentialEvents> events_;
};

}  // namespace vemo::logon
