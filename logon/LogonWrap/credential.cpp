#include "logon/LogonWrap/credential.h"

#include "logon/LogonWrap/logon_report.h"
#include "logon/LogonWrap/saved_provider.h"

namespace vemo::logon {

CVemoCredential::CVemoCredential(std::wstring dll_path, ComPtr<Inner> inner)
    : dll_path_(std::move(dll_path)), module_(load_provider_dll(dll_path_)), inner_(std::move(inner)) {}

STDMETHODIMP CVemoCredential::QueryInterface(REFIID asked, void** out) {
    return out ? offer_interfaces<ICredentialProviderCredential, ICredentialProviderCredential2>(this, asked, out)
               : E_INVALIDARG;
}

void CVemoCredential::drop_events() {
    if (events_) events_->detach();
    events_.Reset();
    host_events_.Reset();
}

STDMETHODIMP CVemoCredential::Advise(ICredentialProviderCredentialEvents* events) {
    return guarded(E_OUTOFMEMORY, [&] {
        drop_events();
        host_events_ = events;
        events_ = make_object<CVemoCredentialEvents>(dll_path_, this, events);
        return inner_ ? inner_->Advise(events_.Get()) : S_OK;
    });
}

STDMETHODIMP CVemoCredential::UnAdvise() {
    forward(&Inner::UnAdvise);
    drop_events();
    return S_OK;
}

STDMETHODIMP CVemoCredential::GetFieldState(DWORD field, FieldState* state, InteractiveState* interactive) {
    return state && interactive ? forward(&Inner::GetFieldState, field, state, interactive) : E_INVALIDARG;
}

STDMETHODIMP CVemoCredential::GetSerialization(SerializationResponse* response, Serialization* serialization,
                                               LPWSTR* status_text, StatusIcon* icon) {
    const HRESULT result = forward(&Inner::GetSerialization, response, serialization, status_text, icon);
    // With any other response the provider need not have filled the serialization.
    if (SUCCEEDED(result) && response && *response == CPGSR_RETURN_CREDENTIAL_FINISHED && serialization)
        guarded([&] { report_logon(*serialization); });
    return result;
}

STDMETHODIMP CVemoCredential::GetUserSid(LPWSTR* sid) {
    if (!inner_) return E_FAIL;
    return call_as<ICredentialProviderCredential2>(inner_.Get(), [&](auto& inner) { return inner.GetUserSid(sid); });
}

}  // namespace vemo::logon
