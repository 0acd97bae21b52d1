// Stands in for one credential provider. It is empty until SetUsageScenario has made the real one inside.
#pragma once

#include <vector>

#include "logon/LogonWrap/credential.h"

namespace vemo::logon {

class CVemoProvider final : public ComObject<ICredentialProvider, ICredentialProviderSetUserArray> {
public:
    explicit CVemoProvider(REFCLSID clsid) : clsid_(clsid) {}

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override;

    STDMETHODIMP SetUsageScenario(Scenario scenario, DWORD flags) override;
    STDMETHODIMP GetFieldDescriptorAt(DWORD index, FieldDescriptor** descriptor) override;
    STDMETHODIMP GetCredentialCount(DWORD* count, DWORD* default_index, BOOL* auto_logon) override;
    STDMETHODIMP GetCredentialAt(DWORD index, ICredentialProviderCredential** credential) override;
    STDMETHODIMP SetUserArray(ICredentialProviderUserArray* users) override;

    STDMETHODIMP SetSerialization(const Serialization* serialization) override {
        return forward(&Inner::SetSerialization, serialization);
    }
    STDMETHODIMP Advise(ICredentialProviderEvents* events, UINT_PTR context) override {
        return forward(&Inner::Advise, events, context);
    }
    STDMETHODIMP UnAdvise() override { return forward(&Inner::UnAdvise); }
    STDMETHODIMP GetFieldDescriptorCount(DWORD* count) override {
        return forward(&Inner::GetFieldDescriptorCount, count);
    }

private:
    using Inner = ICredentialProvider;

    HRESULT forward(auto method, auto... arguments) {
        return inner_ ? (inner_.Get()->*method)(arguments...) : E_UNEXPECTED;
    }
    HRESULT load_inner_dll();
    HRESULT create_inner();
    HRESULT wrap_credentials(DWORD count);

    ModuleUse use_;
    CLSID clsid_;
    std::wstring dll_path_;
    UniqueModule module_;
    ComPtr<Inner> inner_;
    std::vector<ComPtr<CVemoCredential>> credentials_;
};

}  // namespace vemo::logon
