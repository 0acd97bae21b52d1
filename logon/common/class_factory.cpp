#include "logon/common/class_factory.h"

namespace vemo::logon {

STDMETHODIMP CClassFactory::QueryInterface(REFIID asked, void** out) {
    return out ? offer_interfaces<IClassFactory>(this, asked, out) : E_POINTER;
}

STDMETHODIMP CClassFactory::CreateInstance(IUnknown* outer, REFIID asked, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return guarded(E_OUTOFMEMORY, [&] { return create_(asked, out); });
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
    module_count += lock ? 1 : -1;
    return S_OK;
}

}  // namespace vemo::logon

STDAPI DllCanUnloadNow() { return vemo::logon::module_count == 0 ? S_OK : S_FALSE; }
