// The browser's security manager, for tests/harness/security_manager.py: the zone mappings of the user, kept in
// C:\test\zonemap.txt as lines of zone, tab and pattern. It refuses as the real one does: a pattern that a zone has
// already, one that another zone has, and one without https in a zone that requires server verification. While
// C:\test\scripts\zonemap.unlisted exists it lists no mappings.
#include <windows.h>
#include <urlmon.h>

#include <atomic>

#include "base/registry.h"
#include "tests/doubles/calls.h"

using namespace vemo;

namespace {

constexpr wchar_t kMappings[] = L"C:\\test\\zonemap.txt";
constexpr HRESULT kMappedElsewhere = 80;
std::atomic<long> objects = 0;

struct Mapping {
    DWORD zone;
    std::wstring pattern;
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> all;
    for (const std::wstring& line : split_lines(from_utf8(read_file(kMappings).value_or("")))) {
        const size_t tab = line.find(L'\t');
        all.push_back({static_cast<DWORD>(std::wcstoul(line.c_str(), nullptr, 10)), line.substr(tab + 1)});
    }
    return all;
}

bool keep(const std::vector<Mapping>& all) {
    std::string text;
    for (const Mapping& mapping : all) text += std::to_string(mapping.zone) + '\t' + to_utf8(mapping.pattern) + '\n';
    return replace_file(kMappings, text);
}

bool requires_https(DWORD zone) {
    const auto flags = read_dword(
        HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\" + std::to_wstring(zone), L"Flags");
    return flags && (*flags & 4);
}

HRESULT create(DWORD zone, const std::wstring& pattern) {
    std::vector<Mapping> all = mappings();
    for (const Mapping& mapping : all) {
        if (equals_nocase(mapping.pattern, pattern)) return mapping.zone == zone ? E_FAIL : kMappedElsewhere;
    }
    if (requires_https(zone) && !starts_with_nocase(pattern, L"https:")) return E_ACCESSDENIED;
    all.push_back({zone, pattern});
    return keep(all) ? S_OK : E_UNEXPECTED;
}

HRESULT remove(DWORD zone, const std::wstring& pattern) {
    std::vector<Mapping> all = mappings();
    const auto erased = std::erase_if(all, [&](const Mapping& m) { return m.zone == zone && m.pattern == pattern; });
    return erased == 0 ? E_FAIL : keep(all) ? S_OK : E_UNEXPECTED;
}

template <class Interface> class Object : public Interface {
public:
    Object() { ++objects; }
    virtual ~Object() { --objects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != __uuidof(Interface)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_ = 1;
};

class Patterns final : public Object<IEnumString> {
public:
    explicit Patterns(std::vector<std::wstring> patterns) : patterns_(std::move(patterns)) {}
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPOLESTR* out, ULONG* fetched) override {
        ULONG given = 0;
        for (; given < count && next_ < patterns_.size(); ++given, ++next_) {
            const std::wstring& pattern = patterns_[next_];
            out[given] = static_cast<LPOLESTR>(CoTaskMemAlloc((pattern.size() + 1) * sizeof(wchar_t)));
            std::copy(pattern.c_str(), pattern.c_str() + pattern.size() + 1, out[given]);
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ += count;
        return next_ <= patterns_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumString**) override { return E_NOTIMPL; }

private:
    std::vector<std::wstring> patterns_;
    size_t next_ = 0;
};

class SecurityManager final : public Object<IInternetSecurityManager> {
public:
    HRESULT STDMETHODCALLTYPE SetSecuritySite(IInternetSecurityMgrSite*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSecuritySite(IInternetSecurityMgrSite**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MapUrlToZone(LPCWSTR, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ProcessUrlAction(LPCWSTR, DWORD, BYTE*, DWORD, BYTE*, DWORD, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE QueryCustomPolicy(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetZoneMapping(DWORD zone, LPCWSTR pattern, DWORD flags) override {
        const bool creates = flags == SZM_CREATE;
        record_call("zonemap", {creates ? L"create" : L"delete", std::to_wstring(zone), pattern});
        return creates ? create(zone, pattern) : remove(zone, pattern);
    }
    HRESULT STDMETHODCALLTYPE GetZoneMappings(DWORD zone, IEnumString** patterns, DWORD) override {
        // As Wine's own answers.
        if (script(L"zonemap.unlisted")) return E_NOTIMPL;
        std::vector<std::wstring> of_zone;
        for (const Mapping& mapping : mappings()) {
            if (mapping.zone == zone) of_zone.push_back(mapping.pattern);
        }
        *patterns = new Patterns(std::move(of_zone));
        return S_OK;
    }
};

class Factory final : public Object<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* const manager = new SecurityManager;
        const HRESULT result = manager->QueryInterface(iid, object);
        manager->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

extern "C" {
__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID iid, void** object) {
    auto* const factory = new Factory;
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return objects == 0 ? S_OK : S_FALSE; }
}
