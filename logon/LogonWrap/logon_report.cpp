#include "logon/LogonWrap/logon_report.h"

#include <wincred.h>

#include "base/text.h"
#include "logon/common/plugin_files.h"
#include "logon/common/session_gate.h"

namespace vemo::logon {
namespace {

constexpr Place kLoggedOnFlag{L"userloggedon_ini", L"RAMDRIVE", L"userloggedon.ini"};
constexpr int kSessionGateWaitSeconds = 30;
constexpr DWORD kProtectedCredentials = 1;  // CRED_PACK_PROTECTED_CREDENTIALS, which MinGW-w64 lacks

// A buffer that is wiped however its scope ends.
template <DWORD kCapacity> struct WipedText {
    wchar_t text[kCapacity + 1] = {};
    DWORD length = kCapacity;

    ~WipedText() { SecureZeroMemory(text, sizeof text); }
};

// Windows unpacks the password too; it is gone again before anything waits or logs.
std::optional<std::wstring> unpack_user_name(const Serialization& serialization) {
    WipedText<512> name;
    WipedText<257> domain;
    WipedText<256> password;
    if (!CredUnPackAuthenticationBufferW(kProtectedCredentials, serialization.rgbSerialization,
                                         serialization.cbSerialization, name.text, &name.length, domain.text,
                                         &domain.length, password.text, &password.length))
        return std::nullopt;
    return name.text;
}

void createLoggedOnFlag() { create_empty_text_file(kLoggedOnFlag.path()); }

}  // namespace

void report_logon(const Serialization& serialization) {
    if (!serialization.rgbSerialization || serialization.cbSerialization == 0) return;
    const std::optional<std::wstring> name = unpack_user_name(serialization);
    if (!name) {
        kLog.info(L"Unable to unpack the credentials.");
        return;
    }
    // A tab would let the typed name forge the fields of the message.
    const size_t separator = name->find(L'\\');
    if (separator == std::wstring::npos || contains(*name, L"\t")) return;

    const std::wstring domain = name->substr(0, separator), user = name->substr(separator + 1);
    tell_session_gate(format(MsgUserLoggedOn, user.c_str(), domain.c_str()), kSessionGateWaitSeconds);
    createLoggedOnFlag();
}

}  // namespace vemo::logon
