// Messages to SessGate, the device's logon session service.
#pragma once

#include <string>

namespace vemo::logon {

constexpr wchar_t MsgProvidersChanged[] = L"255";
constexpr wchar_t MsgUserLoggedOn[] = L"256\t%s\t%s";  // user, domain

// Sends the message as soon as the service runs; logs it when the service does not come in time.
void tell_session_gate(std::wstring message, int wait_seconds);

}  // namespace vemo::logon
