// The credential provider filter, which the logon host calls whenever it assembles its providers.
#include "logon/LogonFilter/housekeeping.h"
#include "logon/LogonFilter/restriction.h"
#include "logon/LogonFilter/wrapping.h"
#include "logon/common/class_factory.h"

namespace vemo::logon {
namespace {

constexpr CLSID kFilterClsid{0x4c2a9e51, 0x7b3d, 0x4f60, {0xa1, 0xd8, 0x93, 0xe5, 0xc0, 0x7b, 0x6f, 0x12}};

class CVemoProviderFilter final : public ComObject<ICredentialProviderFilter> {
public:
    STDMETHODIMP QueryInterface(REFIID asked, void** out) override {
        return out ? offer_interfaces<ICredentialProviderFilter>(this, asked, out) : E_POINTER;
    }

    // Never fails: whatever goes wrong here, the user must get a logon screen.
    STDMETHODIMP Filter(Scenario scenario, DWORD, GUID* providers, BOOL* allowed, DWORD count) override {
        guarded([&] {
            finish_update();
            if (scenario == CPUS_LOGON) {
                removeWebConnectFiles();
                trimLogFile();
            }
            restrict_providers(scenario, {providers, count}, {allowed, count});
            if (wrap_providers({providers, count})) restart_on_first_run();
            createLogonFolder();
        });
        return S_OK;
    }

    STDMETHODIMP UpdateRemoteCredential(const Serialization*, Serialization*) override { return E_NOTIMPL; }

private:
    ModuleUse use_;
};

HRESULT create_filter(REFIID asked, void** out) {
    return make_object<CVemoProviderFilter>()->QueryInterface(asked, out);
}

}  // namespace
}  // namespace vemo::logon

STDAPI DllGetClassObject(REFCLSID clsid, REFIID asked, void** out) {
    using namespace vemo::logon;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != kFilterClsid) return CLASS_E_CLASSNOTAVAILABLE;
    return vemo::guarded(E_OUTOFMEMORY,
                         [&] { return make_object<CClassFactory>(create_filter)->QueryInterface(asked, out); });
}
