#include "logon/LogonWrap/events.h"

#include "logon/LogonWrap/saved_provider.h"

namespace vemo::logon {

CVemoCredentialEvents::CVemoCredentialEvents(const std::wstring& dll_path, Sender credential, Host* host)
    : module_(load_provider_dll(dll_path)), credential_(credential), host_(host) {}

STDMETHODIMP CVemoCredentialEvents::QueryInterface(REFIID asked, void** out) {
    return out ? offer_interfaces<Host, NewerHost>(this, asked, out) : E_INVALIDARG;
}

STDMETHODIMP CVemoCredentialEvents::SetFieldState(Sender, DWORD field, FieldState state) {
    return forward(&Host::SetFieldState, credential_, field, state);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldInteractiveState(Sender, DWORD field, InteractiveState state) {
    return forward(&Host::SetFieldInteractiveState, credential_, field, state);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldString(Sender, DWORD field, LPCWSTR text) {
    return forward(&Host::SetFieldString, credential_, field, text);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldCheckbox(Sender, DWORD field, BOOL checked, LPCWSTR label) {
    return forward(&Host::SetFieldCheckbox, credential_, field, checked, label);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldBitmap(Sender, DWORD field, HBITMAP bitmap) {
    return forward(&Host::SetFieldBitmap, credential_, field, bitmap);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldComboBoxSelectedItem(Sender, DWORD field, DWORD item) {
    return forward(&Host::SetFieldComboBoxSelectedItem, credential_, field, item);
}

STDMETHODIMP CVemoCredentialEvents::DeleteFieldComboBoxItem(Sender, DWORD field, DWORD item) {
    return forward(&Host::DeleteFieldComboBoxItem, credential_, field, item);
}

STDMETHODIMP CVemoCredentialEvents::AppendFieldComboBoxItem(Sender, DWORD field, LPCWSTR text) {
    return forward(&Host::AppendFieldComboBoxItem, credential_, field, text);
}

STDMETHODIMP CVemoCredentialEvents::SetFieldSubmitButton(Sender, DWORD field, DWORD adjacent_to) {
    return forward(&Host::SetFieldSubmitButton, credential_, field, adjacent_to);
}

STDMETHODIMP CVemoCredentialEvents::OnCreatingWindow(HWND* owner) { return forward(&Host::OnCreatingWindow, owner); }

STDMETHODIMP CVemoCredentialEvents::BeginFieldUpdates() { return forward_to_newer(&NewerHost::BeginFieldUpdates); }

STDMETHODIMP CVemoCredentialEvents::EndFieldUpdates() { return forward_to_newer(&NewerHost::EndFieldUpdates); }

STDMETHODIMP CVemoCredentialEvents::SetFieldOptions(Sender, DWORD field, FieldOptions options) {
    return forward_to_newer(&NewerHost::SetFieldOptions, credential_, field, options);
}

}  // namespace vemo::logon
