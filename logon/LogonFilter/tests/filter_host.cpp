// filter_host DLL SCENARIO [--start] CLSID...: calls a filter as the logon host does, and prints a digit for each
// provider: 1 when it stays allowed. Exits with 0 when the call succeeded and the DLL counted its object. With
// --start it goes on as the logon host does: it makes each allowed provider through COM and starts it for the
// scenario, and prints a line for each, with the result in hexadecimal.
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/com.h"
#include "logon/common/credential_provider.h"

using namespace vemo;
using namespace vemo::logon;

static GUID parse_clsid(const wchar_t* text) {
    GUID clsid{};
    CLSIDFromString(text, &clsid);
    return clsid;
}

int wmain(int argc, wchar_t* argv[]) {
    const UniqueModule dll(LoadLibraryExW(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const auto get_class_object = find_export<LPFNGETCLASSOBJECT>(dll.get(), "DllGetClassObject");
    const auto can_unload = find_export<LPFNCANUNLOADNOW>(dll.get(), "DllCanUnloadNow");
    ComPtr<IClassFactory> factory;
    ComPtr<ICredentialProviderFilter> filter;
    if (!get_class_object || !can_unload) return 1;
    if (get_class_object(GUID_NULL, IID_PPV_ARGS(&factory)) != CLASS_E_CLASSNOTAVAILABLE) return 2;
    if (FAILED(get_class_object(parse_clsid(L"{4C2A9E51-7B3D-4F60-A1D8-93E5C07B6F12}"), IID_PPV_ARGS(&factory))))
        return 3;
    if (FAILED(factory->CreateInstance(nullptr, IID_PPV_ARGS(&filter))) || can_unload() != S_FALSE) return 4;

    const bool start = argc > 3 && std::wstring_view(argv[3]) == L"--start";
    std::vector<GUID> providers;
    for (int index = start ? 4 : 3; index < argc; ++index) providers.push_back(parse_clsid(argv[index]));
    std::vector<BOOL> allowed(providers.size(), TRUE);
    if (filter->Filter(Scenario(_wtoi(argv[2])), 0, providers.data(), allowed.data(), providers.size()) != S_OK)
        return 5;
    for (const BOOL flag : allowed) std::printf("%d", flag);

    filter.Reset();
    if (can_unload() != S_OK) return 6;
    if (!start) return 0;

    std::printf("\n");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (size_t index = 0; index < providers.size(); ++index) {
        if (!allowed[index]) continue;
        ComPtr<ICredentialProvider> provider;
        HRESULT result = CoCreateInstance(providers[index], nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&provider));
        if (SUCCEEDED(result)) result = provider->SetUsageScenario(Scenario(_wtoi(argv[2])), 0);
        std::printf("%08lx\n", static_cast<unsigned long>(result));
    }
    CoUninitialize();
    return 0;
}
