// The entry of LogonWrap, which the logon host loads in the place of every credential provider.
#include "logon/LogonWrap/provider.h"
#include "logon/LogonWrap/saved_provider.h"
#include "logon/common/class_factory.h"
#include "logon/common/plugin_files.h"

namespace vemo::logon {

const Log kLog{L"LogonWrap"};

namespace {

// Makes the providers of one class, and keeps the DLL loaded for as long as its factory lives.
struct ProviderCreator {
    CLSID clsid;
    ModuleUse use;

    HRESULT operator()(REFIID asked, void** out) const {
        return make_object<CVemoProvider>(clsid)->QueryInterface(asked, out);
    }
};

}  // namespace
}  // namespace vemo::logon

STDAPI DllGetClassObject(REFCLSID clsid, REFIID asked, void** out) {
    using namespace vemo::logon;
    if (!out) return E_POINTER;
    *out = nullptr;
    return vemo::guarded(E_OUTOFMEMORY, [&] {
        if (!is_served(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
        return make_object<CClassFactory>(ProviderCreator{clsid})->QueryInterface(asked, out);
    });
}
