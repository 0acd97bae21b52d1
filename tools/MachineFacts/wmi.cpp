#include "tools/MachineFacts/wmi.h"

#include <wbemidl.h>

#include "base/com.h"

namespace tools {
namespace {

using vemo::ComPtr;

vemo::UniqueBstr toBstr(const wchar_t* text) { return vemo::UniqueBstr(SysAllocString(text)); }

QString bstrToQString(BSTR text) { return QString::fromWCharArray(text, static_cast<int>(SysStringLen(text))); }

bool initializeSecurity() {
    const HRESULT result = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    // Too late means that an earlier query's settings still hold.
    return SUCCEEDED(result) || result == RPC_E_TOO_LATE;
}

ComPtr<IWbemServices> connect() {
    ComPtr<IWbemLocator> locator;
    ComPtr<IWbemServices> services;
    const bool connected =
        initializeSecurity() &&
        SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator))) &&
        SUCCEEDED(locator->ConnectServer(toBstr(L"ROOT\\CIMV2").get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                         &services)) &&
        SUCCEEDED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE));
    return connected ? services : nullptr;
}

ComPtr<IWbemClassObject> nextObject(IEnumWbemClassObject& objects) {
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    return SUCCEEDED(objects.Next(WBEM_INFINITE, 1, &object, &returned)) && returned == 1 ? object : nullptr;
}

QString readProperty(IWbemClassObject& object, const wchar_t* property, ValueKind kind) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(object.Get(property, 0, &value, nullptr, nullptr))) return {};
    const vemo::ScopeExit clear([&] { VariantClear(&value); });
    if (kind == ValueKind::text && value.vt == VT_BSTR) return bstrToQString(value.bstrVal);
    // WMI hands its unsigned numbers out as VT_I4.
    if (kind == ValueKind::number && (value.vt == VT_I4 || value.vt == VT_UI4)) return QString::number(value.ulVal);
    return {};
}

}  // namespace

std::optional<QStringList> queryWmi(const wchar_t* query, const wchar_t* property, ValueKind kind) {
    const vemo::ComApartment com(COINIT_MULTITHREADED);
    const ComPtr<IWbemServices> services = com ? connect() : nullptr;
    ComPtr<IEnumWbemClassObject> objects;
    constexpr long kFlags = WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY;
    if (!services ||
        FAILED(services->ExecQuery(toBstr(L"WQL").get(), toBstr(query).get(), kFlags, nullptr, &objects))) {
        return std::nullopt;
    }
    QStringList values;
    while (const auto object = nextObject(*objects.Get())) values << readProperty(*object.Get(), property, kind);
    return values;
}

}  // namespace tools
