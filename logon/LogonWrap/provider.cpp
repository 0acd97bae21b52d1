#include "logon/LogonWrap/provider.h"

#include "logon/LogonWrap/saved_provider.h"
#include "logon/common/plugin_files.h"
#include "logon/common/provider_registry.h"

namespace vemo::logon {

STDMETHODIMP CVemoProvider::QueryInterface(REFIID asked, void** out) {
    return out ? offer_interfaces<ICredentialProvider, ICredentialProviderSetUserArray>(this, asked, out) : E_POINTER;
}

HRESULT CVemoProvider::load_inner_dll() {
    const std::optional<std::wstring> path = savedProviderPath(clsid_);
    if (!path) return E_UNEXPECTED;
    if (is_hidden(*path)) return E_NOTIMPL;
    if (is_own_file(*path)) {
        kLog.error(L"The saved provider of %s is LogonWrap itself (%s); it is left out", clsid_text(clsid_), *path);
        return E_UNEXPECTED;
    }

    dll_path_ = *path;
    module_ = load_provider_dll(dll_path_);
    if (module_) return S_OK;
    kLog.error(L"Cannot load dll %s", dll_path_);
    return E_UNEXPECTED;
}

HRESULT CVemoProvider::create_inner() {
    const auto get_class_object = find_export<LPFNGETCLASSOBJECT>(module_.get(), "DllGetClassObject");
    if (!get_class_object) {
        module_.reset();
        kLog.error(L"Cannot get address of function DllGetClassObject from dll %s", dll_path_);
        return E_UNEXPECTED;
    }
    ComPtr<IClassFactory> factory;
    const HRESULT result = get_class_object(inner_class(clsid_), IID_PPV_ARGS(factory.GetAddressOf()));
    if (FAILED(result)) return result;
    return factory ? factory->CreateInstance(nullptr, IID_PPV_ARGS(inner_.GetAddressOf())) : E_UNEXPECTED;
}

STDMETHODIMP CVemoProvider::SetUsageScenario(Scenario scenario, DWORD flags) {
    credentials_.clear();
    inner_.Reset();
    HRESULT result = guarded(E_OUTOFMEMORY, [&] { return load_inner_dll(); });
    if (SUCCEEDED(result)) result = create_inner();
    if (SUCCEEDED(result)) result = forward(&Inner::SetUsageScenario, scenario, flags);
    if (FAILED(result)) inner_.Reset();
    return result;
}

STDMETHODIMP CVemoProvider::GetFieldDescriptorAt(DWORD index, FieldDescriptor** descriptor) {
    return descriptor ? forward(&Inner::GetFieldDescriptorAt, index, descriptor) : E_INVALIDARG;
}

// Keeps all of them or none.
HRESULT CVemoProvider::wrap_credentials(DWORD count) {
    std::vector<ComPtr<CVemoCredential>> wrapped;
    for (DWORD index = 0; index < count; ++index) {
        ComPtr<ICredentialProviderCredential> credential;
        const HRESULT result = inner_->GetCredentialAt(index, credential.GetAddressOf());
        if (FAILED(result)) return result;
        wrapped.push_back(make_object<CVemoCredential>(dll_path_, std::move(credential)));
    }
    credentials_ = std::move(wrapped);
    return S_OK;
}

STDMETHODIMP CVemoProvider::GetCredentialCount(DWORD* count, DWORD* default_index, BOOL* auto_logon) {
    if (!inner_) return E_UNEXPECTED;
    if (!count || !default_index || !auto_logon) return E_INVALIDARG;
    credentials_.clear();
    *count = *default_index = *auto_logon = 0;

    DWORD fields = 0, inner_count = 0;
    HRESULT result = GetFieldDescriptorCount(&fields);
    if (FAILED(result) || fields == 0) return result;

    result = inner_->GetCredentialCount(&inner_count, default_index, auto_logon);
    if (FAILED(result)) return result;
    const HRESULT wrapping = guarded(E_OUTOFMEMORY, [&] { return wrap_credentials(inner_count); });
    if (FAILED(wrapping)) return wrapping;
    *count = inner_count;
    return result;
}

STDMETHODIMP CVemoProvider::GetCredentialAt(DWORD index, ICredentialProviderCredential** credential) {
    if (index >= credentials_.size() || !credential) return E_INVALIDARG;
    return credentials_[index]->QueryInterface(IID_PPV_ARGS(credential));
}

STDMETHODIMP CVemoProvider::SetUserArray(ICredentialProviderUserArray* users) {
    if (!inner_) return E_FAIL;
    return call_as<ICredentialProviderSetUserArray>(inner_.Get(),
                                                    [&](auto& inner) { return inner.SetUserArray(users); });
}

}  // namespace vemo::logon
